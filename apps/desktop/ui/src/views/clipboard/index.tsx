import { Placeholder } from "../Placeholder";

export default function ClipboardView() {
  return <Placeholder view="clipboard" />;
}
