import '../styles/icon.css';
import { cn } from './classes';

export interface IconProps {
  /** The ligature of the symbols typeface. */
  name: string;
  className?: string;
  /** CSS pixels. */
  size?: number;
  filled?: boolean;
}

export function Icon({ name, className, size = 18, filled = false }: IconProps) {
  return (
    <span
      aria-hidden="true"
      className={cn('material-symbols-outlined overflow-hidden select-none leading-none', className)}
      style={{
        width: size,
        height: size,
        fontSize: size,
        fontVariationSettings: `'FILL' ${filled ? 1 : 0}, 'wght' 300, 'GRAD' 0, 'opsz' ${size}`,
      }}
    >
      {name}
    </span>
  );
}
