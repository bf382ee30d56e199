import { NoticeHost } from "../components/notices";
import { TooltipLayer } from "../components/TooltipLayer";
import { AppShell } from "./AppShell";
import type { ViewId } from "./views";

export function MainApp({ view }: { view?: ViewId }) {
  return (
    <>
      <NoticeHost>
        <AppShell initialView={view} />
      </NoticeHost>
      <TooltipLayer />
    </>
  );
}
