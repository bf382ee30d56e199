import { Placeholder } from "../Placeholder";

export default function CollectionsView() {
  return <Placeholder view="collections" />;
}
