import { Placeholder } from "../Placeholder";

export default function SettingsView() {
  return <Placeholder view="settings" />;
}
