import { Placeholder } from "../Placeholder";

export default function ImagesView() {
  return <Placeholder view="images" />;
}
