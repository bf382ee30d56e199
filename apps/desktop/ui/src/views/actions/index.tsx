// The actions view: workflows and saved terminal commands, in two tabs.
import { SquareTerminal, Workflow as WorkflowIcon } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { useApp } from "../../app/AppContext";
import { api } from "../../bridge/api";
import { Segmented } from "../../components/Segmented";
import { ViewHeader } from "../../components/ViewHeader";
import { ViewTitle } from "../../components/ViewTitle";
import { tr } from "../../texts";
import "./actions.css";
import type { AiStatus } from "./runTypes";
import { TerminalTab } from "./TerminalTab";
import { WorkflowsTab } from "./WorkflowsTab";

type Tab = "workflows" | "terminal";

export default function ActionsView() {
  const { intent } = useApp();
  const [tab, setTab] = useState<Tab>(intent.tab ?? "workflows");
  const [ai, setAi] = useState<AiStatus | null>(null);

  useEffect(() => {
    if (intent.tab) setTab(intent.tab);
  }, [intent.tab]);

  useEffect(() => {
    api.aiStatus().then(
      (status) => setAi(status as unknown as AiStatus),
      () => {},
    );
  }, []);

  return (
    <>
      <ViewHeader>
        <ViewTitle icon={WorkflowIcon} title={tr("Actions")} />
        <Segmented
          value={tab}
          onChange={setTab}
          label={tr("Actions")}
          options={[
            {
              value: "workflows",
              label: (
                <>
                  <WorkflowIcon size={13} /> {tr("Workflows")}
                </>
              ),
              title: tr("Step-by-step file workflows – build them or describe them in words"),
            },
            {
              value: "terminal",
              label: (
                <>
                  <SquareTerminal size={13} /> {tr("Terminal")}
                </>
              ),
              title: tr("Your collection of terminal commands and scripts"),
            },
          ]}
        />
      </ViewHeader>
      {tab === "workflows" ? <WorkflowsTab key="workflows" ai={ai} /> : <TerminalTab key="terminal" ai={ai} />}
    </>
  );
}
