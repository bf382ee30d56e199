// Temporary folders for a spec's files, removed after each test.
import { test } from '@playwright/test';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Call at the top level of a spec; the answer makes one new folder per call.
export function useTempDirs(prefix = 'vorlix-e2e-'): () => string {
  const made: string[] = [];
  test.afterEach(() => {
    for (const dir of made.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
  });
  return () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    made.push(dir);
    return dir;
  };
}
