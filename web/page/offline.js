// The page offline: the service worker (sw.js, made by the build with the list of every file
// of the build and its digest) keeps them all, so that after one visit the page opens, plays and
// imports with no network. Where the browser has none (a page opened from a file), it plays
// online as before.
//
// Its registration waits for the first screen (or the game's end, or the settings panel that
// comes before the game): at a first visit the copy downloads every file, and those requests
// would queue beside the game's own on the browser's few connections to the server.
let kept = false;

export function keepOffline() {
  if (kept || !('serviceWorker' in navigator) || !window.isSecureContext) return;
  kept = true;
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy: ' + e.message));
}
