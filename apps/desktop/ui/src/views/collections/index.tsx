// The collections view: every collection as a card (files can be dropped onto it), and the open
// collection's page.
import { Folder, FolderPlus } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { errorText, fileUrl, onEvent } from "../../bridge";
import { api } from "../../bridge/api";
import { useApp } from "../../app/AppContext";
import { watchFileDrop } from "../../components/fileDrop";
import { hideBroken } from "../../components/ItemThumb";
import { KindIcon } from "../../components/KindIcon";
import { notify } from "../../components/notices";
import { PromptDialog } from "../../components/PromptDialog";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ViewTitle } from "../../components/ViewTitle";
import { withMod } from "../../lib/format";
import { collectionColor } from "../../style/colors";
import { tr, trPlural } from "../../texts";
import { CollectionPage } from "./CollectionPage";
import { nextColor, thumbLayout, type Collection } from "./model";
import "./collections.css";

export default function CollectionsView() {
  const { intent, clearIntent } = useApp();
  const [collections, setCollections] = useState<Collection[]>([]);
  const [openId, setOpenId] = useState<number | null>(null);
  const [creating, setCreating] = useState(false);

  const load = () =>
    api.collections().then(
      (list) => setCollections(list as unknown as Collection[]),
      () => {},
    );
  useEffect(() => {
    void load();
    return onEvent("collections-changed", () => void load());
  }, []);
  useEffect(() => {
    if (!intent.newCollection) return;
    setCreating(true);
    clearIntent();
  }, [intent]);

  const zone = watchFileDrop((paths, at) => {
    const id = Number(/^collection-(\d+)$/.exec(at ?? "")?.[1] ?? 0);
    if (!id) return;
    api.collectionAddPaths(id, paths).then(
      (n) => {
        const count = Number(n);
        notify({ text: trPlural(count, "Added {n} file", "Added {n} files"), tone: "ok" });
        void load();
      },
      (e) => notify({ text: errorText(e), tone: "error" }),
    );
  });

  const open = collections.find((c) => c.id === openId);
  const prompt = creating && (
    <PromptDialog
      title={tr("New collection")}
      placeholder={tr("e.g. Website Project")}
      confirm={tr("Create")}
      onClose={() => setCreating(false)}
      onSubmit={async (name) => {
        const id = Number(await api.collectionCreate(name, "folder", nextColor(collections.length)));
        await load();
        setOpenId(id);
      }}
    />
  );
  if (open) {
    return (
      <>
        <CollectionPage
          collection={open}
          hover={zone === `collection-${open.id}`}
          onBack={() => setOpenId(null)}
          reload={() => void load()}
        />
        {prompt}
      </>
    );
  }

  return (
    <>
      <ViewHeader>
        <ViewTitle icon={Folder} title={tr("Collections")} sub={tr("Keep what matters – grouped by project")} />
      </ViewHeader>
      <div class="view-body scroll coll-overview">
        <div class="coll-grid">
          {collections.map((c) => (
            <button
              key={c.id}
              type="button"
              class={`coll-card${zone === `collection-${c.id}` ? " is-drop" : ""}`}
              data-drop={`collection-${c.id}`}
              onClick={() => setOpenId(c.id)}
            >
              <CardPicture collection={c} />
              <span class="coll-card-name">
                <span class="coll-dot small" style={{ background: collectionColor(c.color) }} />
                <span class="coll-card-title">{c.name}</span>
              </span>
              <span class="coll-card-meta">
                <span class="muted">{trPlural(c.itemCount, "{n} item", "{n} items")}</span>
                <span class="coll-kinds">
                  {c.kinds.slice(0, 5).map((k) => (
                    <KindIcon key={k} kind={k} size={12} />
                  ))}
                </span>
              </span>
            </button>
          ))}
          <button type="button" class="coll-card coll-new" onClick={() => setCreating(true)}>
            <FolderPlus size={22} />
            <span>{tr("New collection")}</span>
          </button>
        </div>
        {collections.length > 0 && (
          <p class="muted coll-tip">{tr("Tip: drag files from your file manager onto a collection to add them.")}</p>
        )}
      </div>
      <ViewFooter hints={[[withMod("L"), tr("Add selection (in Clipboard)")]]}>
        <span class="muted">{trPlural(collections.length, "{n} collection", "{n} collections")}</span>
      </ViewFooter>
      {prompt}
    </>
  );
}

function CardPicture({ collection: c }: { collection: Collection }) {
  const layout = thumbLayout(c.thumbs.length);
  if (layout.length === 0) {
    const colour = collectionColor(c.color);
    return (
      <span
        class="coll-picture coll-picture-empty"
        style={{ background: `color-mix(in srgb, ${colour} 12%, transparent)`, color: colour }}
      >
        <Folder size={30} />
      </span>
    );
  }
  return (
    <span class="coll-picture">
      {layout.map(([cols, rows], i) => (
        <span key={i} class="checker" style={{ gridColumn: `span ${cols}`, gridRow: `span ${rows}` }}>
          <img src={fileUrl(c.thumbs[i])} alt="" loading="lazy" draggable={false} onError={hideBroken} />
        </span>
      ))}
    </span>
  );
}
