// The pixel and classic faces of the island, glancing and blinking on their own timers for a
// while after each stir, and only while the island is seen.
import { useEffect, useState } from "preact/hooks";
import { whileSeen } from "../../lib/seen";
import { EYE_PATTERNS, EYE_X, FACE_LIVELY_MS, LOOKS, playBeats, pupilCell, type Beat, type FaceMood } from "./faces";

interface Rhythm {
  lookFirst: number;
  look: [number, number];
  blinkFirst: number;
  blink: [number, number];
  blinkFor: number;
}

const PIXEL: Rhythm = { lookFirst: 800, look: [1300, 3500], blinkFirst: 1900, blink: [2600, 5800], blinkFor: 140 };
const CLASSIC: Rhythm = { lookFirst: 900, look: [1400, 3800], blinkFirst: 2200, blink: [2800, 6300], blinkFor: 130 };

/** Face props: `stir` is anything that changes when something happens on the island. */
interface FaceProps {
  mood: FaceMood;
  stir?: unknown;
}

// A hidden island has nobody to glance at, and an idle one rests: either way no timer runs.
function useBeats(beats: () => Beat[], rest: () => void, deps: unknown[]) {
  useEffect(() => whileSeen(() => playBeats(beats(), FACE_LIVELY_MS, rest)), deps);
}

function useEyes(rhythm: Rhythm, stir: unknown) {
  const [look, setLook] = useState(0);
  const [blinking, setBlinking] = useState(false);
  useBeats(
    () => [
      {
        first: rhythm.lookFirst,
        every: rhythm.look,
        act: () => setLook(LOOKS[Math.floor(Math.random() * LOOKS.length)]),
      },
      {
        first: rhythm.blinkFirst,
        every: rhythm.blink,
        act: () => setBlinking(true),
        hold: rhythm.blinkFor,
        undo: () => setBlinking(false),
      },
    ],
    () => setLook(0),
    [rhythm, stir],
  );
  return { look, blinking };
}

export function PixelFace({ mood, stir }: FaceProps) {
  const { look, blinking } = useEyes(PIXEL, stir);
  const pattern = mood === "happy" ? EYE_PATTERNS.happy : blinking ? EYE_PATTERNS.blink : EYE_PATTERNS.open;
  const colour = mood === "happy" ? "#f472b6" : "#fbbf24";
  const pupil = pupilCell(look, mood, blinking);
  const cells = [];
  for (const x of EYE_X) {
    for (let r = 0; r < 5; r++) {
      for (let c = 0; c < 5; c++) {
        const inPupil = pupil && r >= pupil.row && r < pupil.row + 2 && c >= pupil.col && c < pupil.col + 2;
        if (pattern[r][c] !== "1" && !inPupil) continue;
        cells.push(
          <rect
            key={`${x}-${r}-${c}`}
            x={x + 2 * c}
            y={6 + 2 * r}
            width={1.6}
            height={1.6}
            rx={0.4}
            fill={inPupil ? "#0b0b0c" : colour}
          />,
        );
      }
    }
  }
  return (
    <svg
      width={44}
      height={22}
      viewBox="0 0 44 22"
      class={mood === "happy" ? "pixel-pop" : undefined}
      aria-hidden="true"
    >
      {cells}
    </svg>
  );
}

export function ClassicFace({ mood, stir }: FaceProps) {
  const { look, blinking } = useEyes(CLASSIC, stir);
  const [smiling, setSmiling] = useState(false);
  useBeats(
    () => [
      { first: 6000, every: [9000, 18000], act: () => setSmiling(true), hold: 1300, undo: () => setSmiling(false) },
    ],
    () => {},
    [stir],
  );
  const curious = mood === "curious";
  const shift = curious ? 0 : 3 * look;
  const closed = mood === "happy" || smiling;
  return (
    <svg width={44} height={22} viewBox="0 0 44 22" aria-hidden="true">
      <g style={{ transform: `translate(${shift}px, ${curious ? 1.5 : 0}px)`, transition: "transform 380ms" }}>
        {closed ? (
          <>
            <path class="face-line" d="M11.5 10.5 q3.5 -4.5 7 0" />
            <path class="face-line" d="M25.5 10.5 q3.5 -4.5 7 0" />
            <path class="face-line" d="M18.5 14 q3.5 3.6 7 0" />
            <circle cx={10} cy={14} r={1.8} fill="#fbbf24" opacity={0.75} />
            <circle cx={34} cy={14} r={1.8} fill="#fbbf24" opacity={0.75} />
          </>
        ) : (
          [12.5, 26.5].map((x) => (
            <rect
              key={x}
              x={x}
              y={4.5}
              width={5}
              height={9}
              rx={2.5}
              fill="#fff"
              style={{
                transform: `scaleY(${blinking ? 0.12 : 1})`,
                transformOrigin: `${x + 2.5}px 9px`,
                transition: "transform 90ms",
              }}
            />
          ))
        )}
      </g>
    </svg>
  );
}
