import js from "@eslint/js";
import tseslint from "typescript-eslint";
import globals from "globals";

// Outside text must never reach the DOM as HTML: the HTML-injection sinks are forbidden outright.
const noHtmlSinks = {
  "no-restricted-syntax": [
    "error",
    { selector: "JSXAttribute[name.name='dangerouslySetInnerHTML']", message: "No HTML injection: render text nodes." },
    { selector: "Property[key.name='dangerouslySetInnerHTML']", message: "No HTML injection: render text nodes." },
    { selector: "MemberExpression[property.name=/^(innerHTML|outerHTML)$/]", message: "No HTML injection: use textContent or components." },
    { selector: "CallExpression[callee.property.name='insertAdjacentHTML']", message: "No HTML injection: use DOM nodes." },
    { selector: "CallExpression[callee.property.name=/^(write|writeln)$/][callee.object.name='document']", message: "No HTML injection." },
    { selector: "CallExpression[callee.name='eval']", message: "No eval." },
    { selector: "NewExpression[callee.name='Function']", message: "No eval." },
  ],
};

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      ...noHtmlSinks,
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      "@typescript-eslint/no-explicit-any": "error",
    },
  },
);
