// Registers the page's service worker (sw.js), which keeps the page's files for a visit with no
// network. Only where one can run: served over HTTP(S), not from a file.
'use strict';

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});  // the game plays online all the same
}
