import { Placeholder } from "../Placeholder";

export default function StackView() {
  return <Placeholder view="stack" />;
}
