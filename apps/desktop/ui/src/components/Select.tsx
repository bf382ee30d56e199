export interface SelectProps<T extends string> {
  value: T;
  options: ReadonlyArray<readonly [T, string]>;
  onChange: (value: T) => void;
  label?: string;
  disabled?: boolean;
}

/** A drop-down over [value, label] pairs. */
export function Select<T extends string>({ value, options, onChange, label, disabled }: SelectProps<T>) {
  return (
    <select
      class="select"
      value={value}
      aria-label={label}
      disabled={disabled}
      onChange={(e) => onChange((e.currentTarget as HTMLSelectElement).value as T)}
    >
      {options.map(([v, text]) => (
        <option key={v} value={v}>
          {text}
        </option>
      ))}
    </select>
  );
}
