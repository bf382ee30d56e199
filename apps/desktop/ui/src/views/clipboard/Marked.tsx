// A text with the characters at the matched positions marked (positions are code points).
export function Marked({ text, positions }: { text: string; positions: readonly number[] }) {
  if (positions.length === 0) return <>{text}</>;
  const marks = new Set(positions);
  const chars = [...text];
  const parts: preact.JSX.Element[] = [];
  let run = "";
  let marked = false;
  const flush = (key: number) => {
    if (run) parts.push(marked ? <mark key={key}>{run}</mark> : <span key={key}>{run}</span>);
    run = "";
  };
  chars.forEach((c, i) => {
    if (marks.has(i) !== marked) {
      flush(i);
      marked = !marked;
    }
    run += c;
  });
  flush(chars.length);
  return <>{parts}</>;
}
