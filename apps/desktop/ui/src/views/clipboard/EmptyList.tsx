// What the result list shows when an answer came back and no row is left.
import { ClipboardList, SearchX, Shapes } from "lucide-preact";
import { EmptyState } from "../../components/EmptyState";
import { tr } from "../../texts";

export function EmptyList({ query, filter }: { query: string; filter: string | null }) {
  if (query.trim()) {
    return (
      <EmptyState
        icon={SearchX}
        title={tr("Nothing found")}
        text={tr("No entry or command matches “{query}”.", { query })}
      />
    );
  }
  if (filter) {
    return (
      <EmptyState
        icon={Shapes}
        title={tr("No entries of this type yet")}
        text={tr("Copy something of this type and it appears here.")}
      />
    );
  }
  return (
    <EmptyState
      icon={ClipboardList}
      title={tr("Your clipboard history starts now")}
      text={tr(
        "Copy text, images, links or files anywhere – they show up here. Type a command like “compress images” or “clean text”.",
      )}
    />
  );
}
