// The daily game and the links of games in the page: ?daily=DATE (today's by the UTC date
// without one) and ?replay=PACKED (with ?at=once, to the end at once) as the game's words;
// "today's chart" beside "new game", "open a link", and "share" after a game that printed a
// share text. The game makes its links from the page's own address (TRAVEKON_PAGE).
import { params } from './address.js';
import { pageText } from './lang.js';
import { say } from './status.js';
import { standardOutput } from './terminal.js';

export const todayUTC = () => new Date().toISOString().slice(0, 10);

const PACKED = /^[A-Za-z0-9_-]+$/;

// The packed part of a link, of the page's form or the game's own; null for anything else.
export function packedOf(link) {
  const s = link.trim();
  if (s.startsWith('travekon:')) return PACKED.test(s.slice(9)) ? s.slice(9) : null;
  let url;
  try {
    url = new URL(s);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
  const p = url.searchParams.get('replay');
  return p && PACKED.test(p) ? p : null;
}

// The game's words of the address. A packed part is handed on as it is: the game reads it, and
// says so when it is none.
export function dailyWords(q = params) {
  if (q.has('replay')) return ['--replay=travekon:' + q.get('replay'), ...(q.get('at') === 'once' ? ['--pace=0'] : [])];
  if (q.has('daily')) return ['--daily=' + (q.get('daily') || todayUTC())];
  return [];
}

// The address of the page itself, which the links the game makes begin with.
export const pageAddress = () => location.origin + location.pathname;

export function setPageAddress(module) {
  module.ENV.TRAVEKON_PAGE = pageAddress();
}

// An address of this page on its sample: the words of this one (the language; --codes= is of
// the own prices) and what is set.
function addressWith(set) {
  const q = new URLSearchParams();
  const words = (params.get('args') || '').split(/\s+/).filter((w) => w !== '' && !w.startsWith('--codes='));
  if (words.length > 0) q.set('args', words.join(' '));
  for (const [k, v] of Object.entries(set)) q.set(k, v);
  return '?' + q.toString();
}

// The last four lines of standard output when the last is a link: the share text. null else.
export function shareText(bytes = standardOutput()) {
  const lines = new TextDecoder().decode(bytes).split('\n');
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  if (lines.length < 4 || packedOf(lines[lines.length - 1]) === null) return null;
  return lines.slice(-4).join('\n');
}

const shareButton = document.createElement('button');

async function share() {
  const text = shareText();
  if (text === null) return;
  if (navigator.share) {
    try {
      await navigator.share({ text });
      return;
    } catch (e) {
      if (e.name === 'AbortError') return; // the player closed the sheet
    }
  }
  try {
    await navigator.clipboard.writeText(text);
    say(pageText('copied'));
  } catch (e) {
    say(pageText('notCopied', e.message));
  }
}

function openLinkForm() {
  const form = document.createElement('form');
  form.id = 'open-link';
  const label = document.createElement('label');
  const input = document.createElement('input');
  input.type = 'text';
  input.id = 'link';
  input.setAttribute('aria-label', pageText('linkName'));
  input.autocomplete = 'off';
  label.append(pageText('openLink'), input);
  const buttons = [
    ['watch', {}],
    ['atOnce', { at: 'once' }],
  ].map(([name, more]) => {
    const b = document.createElement('button');
    b.type = 'submit';
    b.textContent = pageText(name);
    b.addEventListener('click', (e) => {
      e.preventDefault();
      const packed = packedOf(input.value);
      if (packed === null) say(pageText('notALink'));
      else location.search = addressWith({ replay: packed, ...more });
    });
    return b;
  });
  form.append(label, ...buttons);
  return form;
}

// "today's chart" after "new game" (which then plays no day and no link), "share" (shown after
// a game with a share text) and "open a link".
export function setUpDaily(again) {
  const daily = document.createElement('a');
  daily.id = 'daily';
  daily.href = addressWith({ daily: todayUTC() });
  daily.textContent = pageText('daily');
  const fresh = new URLSearchParams(again.search);
  for (const k of ['daily', 'replay', 'at']) fresh.delete(k);
  again.search = '?' + fresh.toString();
  shareButton.id = 'share';
  shareButton.type = 'button';
  shareButton.hidden = true;
  shareButton.textContent = pageText('share');
  shareButton.addEventListener('click', share);
  again.after(daily, shareButton, openLinkForm());
}

export function offerShare() {
  shareButton.hidden = shareText() === null;
}
