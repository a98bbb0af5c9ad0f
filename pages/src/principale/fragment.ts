/** The main window's sections as the URL fragment names them. No React, no DOM. */
import type { IdCapture } from '../commun/types';

export type Onglet = 'galerie' | 'reglages';

export interface CapturePointee {
  id: IdCapture;
  /** True for "modifier-": the sheet opens in edit mode when the capture allows it. */
  edition: boolean;
}

/** `fragment` as `location.hash` gives it, with or without its "#". */
function sansDiese(fragment: string): string {
  return fragment.startsWith('#') ? fragment.slice(1) : fragment;
}

export function ongletDuFragment(fragment: string): Onglet {
  return sansDiese(fragment) === 'reglages' ? 'reglages' : 'galerie';
}

const CAPTURE_POINTEE = /^(capture|modifier)-([0-9]+)$/;

/** The capture a fragment names; the pattern must cover the whole fragment. */
export function captureDuFragment(fragment: string): CapturePointee | null {
  const m = CAPTURE_POINTEE.exec(sansDiese(fragment));
  if (m === null) return null;
  const id = Number(m[2]);
  // Ids beyond 2^53 cannot be told apart in the page: such a fragment names no capture.
  if (!Number.isSafeInteger(id)) return null;
  return { id, edition: m[1] === 'modifier' };
}
