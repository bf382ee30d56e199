import { Placeholder } from "../Placeholder";

export default function DropletsView() {
  return <Placeholder view="droplets" />;
}
