import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("../../bridge", () => ({
  onEvent: () => () => {},
  errorText: (e: unknown) => (e instanceof Error ? e.message : String(e)),
}));

vi.mock("../../bridge/api", () => ({
  api: { collections: vi.fn(), collectionCreate: vi.fn(), collectionAdd: vi.fn() },
}));

import { api } from "../../bridge/api";
import { NoticeHost } from "../../components/notices";
import { CollectionPicker } from "./CollectionPicker";

const mocked = api as unknown as Record<string, ReturnType<typeof vi.fn>>;
afterEach(cleanup);

describe("CollectionPicker", () => {
  it("creates a trimmed collection once, even when its add fails and is retried", async () => {
    mocked.collections.mockResolvedValue([]);
    mocked.collectionCreate.mockResolvedValue(7);
    mocked.collectionAdd.mockRejectedValueOnce(new Error("database is locked")).mockResolvedValueOnce(2);
    const onClose = vi.fn();
    render(
      <NoticeHost>
        <CollectionPicker ids={[1, 2]} onClose={onClose} />
      </NoticeHost>,
    );
    expect(screen.getByRole("dialog", { name: "Add 2 items to collection" })).toBeTruthy();
    fireEvent.input(screen.getByPlaceholderText("New collection name"), { target: { value: "  Trip  " } });
    const create = screen.getByRole("button", { name: "Create" });
    fireEvent.click(create);
    await screen.findByText("database is locked");
    expect(onClose).not.toHaveBeenCalled();
    await waitFor(() => expect((create as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(create);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(mocked.collectionCreate).toHaveBeenCalledTimes(1);
    expect(mocked.collectionCreate).toHaveBeenCalledWith("Trip");
    expect(mocked.collectionAdd).toHaveBeenNthCalledWith(2, 7, [1, 2]);
    await screen.findByText("Added to “Trip”");
  });

  it("says when the items were already in the chosen collection", async () => {
    mocked.collections.mockResolvedValue([{ id: 3, name: "Work", color: "mint", itemCount: 4 }]);
    mocked.collectionAdd.mockResolvedValue(0);
    const onClose = vi.fn();
    render(
      <NoticeHost>
        <CollectionPicker ids={[5]} onClose={onClose} />
      </NoticeHost>,
    );
    expect(screen.getByRole("dialog", { name: "Add item to collection" })).toBeTruthy();
    fireEvent.click(await screen.findByText("Work"));
    await screen.findByText("Already in “Work”");
    expect(onClose).toHaveBeenCalled();
  });
});
