// The page offline: the service worker (sw.js, made by the build with the list of every file
// of the build and its digest) keeps them all, so that after one visit the page opens, plays and
// imports with no network. Where the browser has none (a page opened from a file), it plays
// online as before.
export function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy: ' + e.message));
}
