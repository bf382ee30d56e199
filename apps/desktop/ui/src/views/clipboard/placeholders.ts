// Snippet placeholders: which ones a body asks for, and the body filled with values exactly as
// the native renderer fills it when the snippet is used, so the preview shows what is pasted.

// Names between "{{" and "}}", 1 to 40 characters without braces, each once, in order.
export function placeholderNames(body: string): string[] {
  const names: string[] = [];
  for (const m of body.matchAll(/\{\{\s*([^{}]{1,40}?)\s*\}\}/g)) {
    const name = m[1].trim();
    if (name && !names.includes(name)) names.push(name);
  }
  return names;
}

// One pass: a name is everything from a "{{" to the next "}}", trimmed; a name with a value
// (even an empty one) is replaced, any other placeholder and an unclosed "{{" stay as written.
export function renderSnippet(body: string, values: Readonly<Record<string, string>>): string {
  let out = "";
  let rest = body;
  for (;;) {
    const open = rest.indexOf("{{");
    if (open < 0) return out + rest;
    out += rest.slice(0, open);
    const close = rest.indexOf("}}", open + 2);
    if (close < 0) return out + rest.slice(open);
    const name = rest.slice(open + 2, close).trim();
    out += Object.prototype.hasOwnProperty.call(values, name) ? values[name] : rest.slice(open, close + 2);
    rest = rest.slice(close + 2);
  }
}

// The fill dialog's preview: a placeholder shows its value once one is typed and stays as written
// until then.
export function previewSnippet(body: string, values: Readonly<Record<string, string>>): string {
  return renderSnippet(body, Object.fromEntries(Object.entries(values).filter(([, v]) => v !== "")));
}
