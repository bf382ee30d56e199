import { Placeholder } from "../Placeholder";

export default function SnippetsView() {
  return <Placeholder view="snippets" />;
}
