import { Placeholder } from "../Placeholder";

export default function ActionsView() {
  return <Placeholder view="actions" />;
}
