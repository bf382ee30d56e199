// The snippets view: a searchable list of reusable texts, an editor, and using a snippet (asking
// its placeholder values first).
import { Plus, Search, Star, TextQuote, Trash2 } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { confirmDialog, errorText } from "../../bridge";
import { api } from "../../bridge/api";
import { useApp } from "../../app/AppContext";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { notify } from "../../components/notices";
import { TextInput } from "../../components/TextInput";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ViewTitle } from "../../components/ViewTitle";
import { withMod } from "../../lib/format";
import { tr } from "../../texts";
import { placeholderNames } from "../clipboard/placeholders";
import { SnippetFillDialog } from "../clipboard/SnippetFillDialog";
import { categoriesOf, emptySnippet, filterSnippets, oneLine, parseTags, type Snippet } from "./model";
import "./snippets.css";

export default function SnippetsView() {
  const { intent, clearIntent, handleOutcome } = useApp();
  const [snippets, setSnippets] = useState<Snippet[]>([]);
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState<string | null>(null);
  const [edited, setEdited] = useState<Snippet | null>(null);
  const [dirty, setDirty] = useState(false);
  const [tagsText, setTagsText] = useState("");
  const [filling, setFilling] = useState<Snippet | null>(null);
  const titleField = useRef<HTMLInputElement>(null);

  const load = () =>
    api.snippets().then(
      (list) => setSnippets(list as unknown as Snippet[]),
      () => {},
    );
  useEffect(() => {
    void load();
  }, []);

  const startEditing = (s: Snippet) => {
    setEdited(s);
    setTagsText(s.tags.join(", "));
    setDirty(false);
  };
  useEffect(() => {
    if (!intent.newSnippet) return;
    startEditing(emptySnippet());
    clearIntent();
  }, [intent]);
  useEffect(() => {
    if (edited === null && snippets.length > 0) startEditing(snippets[0]);
  }, [edited, snippets]);
  useEffect(() => {
    if (edited && edited.id === 0) titleField.current?.focus();
  }, [edited?.id, edited === null]);

  const change = (changes: Partial<Snippet>) => {
    if (!edited) return;
    setEdited({ ...edited, ...changes });
    setDirty(true);
  };

  const canSave = !!edited && edited.title.trim() !== "" && (edited.id === 0 || dirty);
  const save = async () => {
    if (!edited || !canSave) return;
    try {
      const id = Number(await api.snippetSave(edited as unknown as Record<string, unknown>));
      setDirty(false);
      setEdited({ ...edited, id });
      void load();
      notify({ text: tr("Snippet saved"), tone: "ok" });
    } catch (e) {
      notify({ text: errorText(e), tone: "error" });
    }
  };
  const saveRef = useRef(save);
  saveRef.current = save;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "s" && !document.querySelector('[role="dialog"]')) {
        e.preventDefault();
        void saveRef.current();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const remove = async (s: Snippet) => {
    if (!(await confirmDialog(tr("Delete snippet “{name}”?", { name: s.title })))) return;
    await api.snippetDelete(s.id).catch(() => {});
    setEdited(null);
    void load();
  };

  const use = async (s: Snippet, values: Record<string, string>, paste: boolean) => {
    try {
      handleOutcome(await api.snippetUse(s.id, values, paste));
      if (!paste) notify({ text: tr("Snippet copied"), tone: "ok" });
    } catch (e) {
      notify({ text: errorText(e), tone: "error" });
    }
  };
  const start = (s: Snippet, paste: boolean) => {
    if (placeholderNames(s.body).length > 0) setFilling(s);
    else void use(s, {}, paste);
  };

  const categories = categoriesOf(snippets);
  const shown = filterSnippets(snippets, category, search);
  const names = edited ? placeholderNames(edited.body) : [];

  return (
    <>
      <ViewHeader>
        <ViewTitle icon={TextQuote} title={tr("Snippets")} sub={tr("Reusable text with {{placeholders}}")} />
      </ViewHeader>
      <div class="view-body snip-body">
        <div class="snip-side">
          <div class="snip-search">
            <label class="snip-search-field">
              <Search size={14} />
              <input
                class="input"
                value={search}
                placeholder={tr("Search snippets")}
                aria-label={tr("Search snippets")}
                onInput={(e) => setSearch((e.currentTarget as HTMLInputElement).value)}
              />
            </label>
            <Button
              title={tr("New snippet")}
              aria-label={tr("New snippet")}
              onClick={() => startEditing(emptySnippet())}
            >
              <Plus size={14} />
            </Button>
          </div>
          {categories.length > 0 && (
            <div class="snip-chips">
              {[null, ...categories].map((c) => (
                <button
                  key={c ?? ""}
                  type="button"
                  class={`snip-chip${c === category ? " is-active" : ""}`}
                  aria-pressed={c === category}
                  onClick={() => setCategory(c)}
                >
                  {c ?? tr("All")}
                </button>
              ))}
            </div>
          )}
          {snippets.length === 0 ? (
            <EmptyState
              icon={TextQuote}
              title={tr("No snippets yet")}
              text={tr("Save signatures, replies or code you type again and again.")}
            />
          ) : (
            <div class="snip-list scroll" role="listbox">
              {shown.map((s) => (
                <button
                  key={s.id}
                  type="button"
                  role="option"
                  aria-selected={edited?.id === s.id}
                  class={`snip-row${edited?.id === s.id ? " is-active" : ""}`}
                  onClick={() => startEditing(s)}
                  onDblClick={() => start(s, true)}
                >
                  <span class="snip-row-title">
                    <span class="one-line">{s.title}</span>
                    {s.favorite && <Star size={11} class="accent" fill="currentColor" />}
                  </span>
                  <span class="snip-row-body muted">{s.body ? oneLine(s.body) : tr("Empty")}</span>
                </button>
              ))}
            </div>
          )}
        </div>
        <div class="snip-editor">
          {!edited ? (
            <EmptyState icon={TextQuote} title={tr("Select or create a snippet")} />
          ) : (
            <>
              <div class="snip-head">
                <input
                  ref={titleField}
                  class="input snip-title"
                  value={edited.title}
                  placeholder={tr("Title")}
                  spellcheck={false}
                  aria-label={tr("Title")}
                  onInput={(e) => change({ title: (e.currentTarget as HTMLInputElement).value })}
                />
                <TextInput
                  class="snip-category"
                  value={edited.category}
                  placeholder={tr("Category")}
                  aria-label={tr("Category")}
                  list="snippet-categories"
                  onValue={(c) => change({ category: c })}
                />
                <datalist id="snippet-categories">
                  {categories.map((c) => (
                    <option key={c} value={c} />
                  ))}
                </datalist>
                <button
                  type="button"
                  class={`icon-btn snip-fav${edited.favorite ? " is-active accent" : ""}`}
                  title={tr("Favorite")}
                  aria-label={tr("Favorite")}
                  aria-pressed={edited.favorite}
                  onClick={() => change({ favorite: !edited.favorite })}
                >
                  <Star size={15} fill={edited.favorite ? "currentColor" : "none"} />
                </button>
              </div>
              <textarea
                class="input snip-text"
                value={edited.body}
                spellcheck={true}
                aria-label={tr("Text")}
                placeholder={`${tr("Hello {{name}},")}\n\n${tr("thank you for your message.")}`}
                onInput={(e) => change({ body: (e.currentTarget as HTMLTextAreaElement).value })}
              />
              <TextInput
                value={tagsText}
                placeholder={tr("Tags, comma separated")}
                aria-label={tr("Tags, comma separated")}
                onValue={(text) => {
                  setTagsText(text);
                  change({ tags: parseTags(text) });
                }}
              />
              <div class="snip-placeholders">
                <span>{tr("Placeholders:")}</span>
                {names.length === 0 ? (
                  <span class="muted">{tr("none – write {{name}} to ask for a value when using it")}</span>
                ) : (
                  names.map((n) => <code key={n} class="snip-ph">{`{{${n}}}`}</code>)
                )}
              </div>
              <div class="snip-buttons">
                <Button variant="primary" kbd={withMod("S")} disabled={!canSave} onClick={() => void save()}>
                  {tr("Save")}
                </Button>
                {edited.id !== 0 && (
                  <>
                    <Button disabled={dirty} onClick={() => start(edited, true)}>
                      {tr("Paste")}
                    </Button>
                    <Button disabled={dirty} onClick={() => start(edited, false)}>
                      {tr("Copy")}
                    </Button>
                    <span class="snip-spacer" />
                    <Button variant="danger" onClick={() => void remove(edited)}>
                      <Trash2 size={13} /> {tr("Delete")}
                    </Button>
                  </>
                )}
              </div>
            </>
          )}
        </div>
      </div>
      <ViewFooter
        hints={[
          [withMod("S"), tr("Save")],
          [tr("Double-click"), tr("Paste")],
        ]}
      >
        <span class="muted">{tr("Snippets also appear when you search in the clipboard view")}</span>
      </ViewFooter>
      {filling && (
        <SnippetFillDialog
          snippet={filling}
          onClose={() => setFilling(null)}
          onDone={(values, paste) => {
            const s = filling;
            setFilling(null);
            void use(s, values, paste);
          }}
        />
      )}
    </>
  );
}
