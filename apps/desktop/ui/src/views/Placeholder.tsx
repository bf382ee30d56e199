// What a view shows until it is built: its header with the navigation, and a plain note.
import { Construction } from "lucide-preact";
import { ViewHeader } from "../components/ViewHeader";
import { ViewTitle } from "../components/ViewTitle";
import { EmptyState } from "../components/EmptyState";
import { ViewFooter } from "../components/ViewFooter";
import { VIEWS, type ViewId } from "../app/views";
import { tr } from "../texts";

export function Placeholder({ view }: { view: ViewId }) {
  const entry = VIEWS.find((v) => v.id === view) ?? VIEWS[0];
  const label = tr(entry.label);
  return (
    <>
      <ViewHeader>
        <ViewTitle icon={entry.icon} title={label.split(" – ")[0]} />
      </ViewHeader>
      <div class="view-body">
        <EmptyState icon={Construction} title={label} text={tr("This view is not available yet.")} />
      </div>
      <ViewFooter />
    </>
  );
}
