// The controls around the picture: one row of CONTROLS a button. A row with a key gives the game
// exactly the key the keyboard gives (data-key, the key script's name of it); a row with an
// action is the page's own (data-action). Each shows while the game waits for what its row says
// (when, one word or a list): its next command, any key ('any'), a line's key ('line', the limit
// price's pad), the results screen's key ('results'), the review's ('review'), or always. A tap
// or click on the picture is the next bar at the next command, "continue" at a message and on
// the results screen, nothing at a line or in the review. Adding a control is adding a row
// (HACKING.md, "The page").
import { travekon } from './hooks.js';
import { giveKey, state, watchKeys } from './keys.js';
import { pageLanguage } from './lang.js';
import { faster, slower } from './pace.js';
import { toggleFullscreen } from './screen.js';

// The key script's names of the keys a control gives, as the page's key events.
const KEY_EVENTS = {
  RETURN: ['Enter', 'Enter'],
  SPACE: [' ', 'Space'],
  ESC: ['Escape', 'Escape'],
  BS: ['Backspace', 'Backspace'],
  HELP: ['F12', 'F12'],
  ',': [',', 'Comma'],
  a: ['a', 'KeyA'], // auto-play's key, the backend's own
  h: ['h', 'KeyH'], // the keys' box over the chart
  r: ['r', 'KeyR'], // the results screen's review
  LEFT: ['ArrowLeft', 'ArrowLeft'],
  RIGHT: ['ArrowRight', 'ArrowRight'],
  PGUP: ['PageUp', 'PageUp'],
  PGDN: ['PageDown', 'PageDown'],
  HOME: ['Home', 'Home'],
};
for (const k of ['k', 'u']) KEY_EVENTS[k] = [k, 'Key' + k.toUpperCase()];
for (let d = 0; d <= 9; d++) KEY_EVENTS[String(d)] = [String(d), 'Digit' + d];
for (let f = 1; f <= 5; f++) KEY_EVENTS['F' + f] = ['F' + f, 'F' + f];

// group: where the control stands (the game's keys, the layers, auto-play, the pad, the page's).
// layer: the number of the layer a key turns on and off (its state shows on the button).
// prominent: a wider button, for the keys a thumb presses most.
// prettier-ignore
export const CONTROLS = [
  { key: 'RETURN', when: 'command', group: 'game', prominent: true, label: { ja: '次の足', en: 'next bar' } },
  { key: 'k', when: 'command', group: 'game', label: { ja: '買い', en: 'buy' } },
  { key: 'u', when: 'command', group: 'game', label: { ja: '売り', en: 'sell' } },
  { key: 'RETURN', when: ['any', 'results'], group: 'game', prominent: true, label: { ja: '続ける', en: 'continue' } },
  { key: 'r', when: 'results', group: 'game', label: { ja: 'ふりかえり', en: 'review' } },
  { key: 'HOME', when: 'review', group: 'review', label: { ja: '最初', en: 'first' }, name: { ja: '最初の足へ', en: 'to the first bar' } },
  { key: 'PGUP', when: 'review', group: 'review', label: { ja: '≪', en: '≪' }, name: { ja: '1 画面戻る', en: 'back a screen' } },
  { key: 'LEFT', when: 'review', group: 'review', label: { ja: '＜', en: '<' }, name: { ja: '1 本戻る', en: 'back a bar' } },
  { key: 'RIGHT', when: 'review', group: 'review', label: { ja: '＞', en: '>' }, name: { ja: '1 本進む', en: 'on a bar' } },
  { key: 'PGDN', when: 'review', group: 'review', label: { ja: '≫', en: '≫' }, name: { ja: '1 画面進む', en: 'on a screen' } },
  { key: 'HELP', when: 'review', group: 'review', label: { ja: '最後', en: 'last' }, name: { ja: '最後の足へ', en: 'to the last bar' } },
  { key: 'ESC', when: 'review', group: 'review', label: { ja: '結果へ', en: 'results' }, name: { ja: '結果の画面に戻る', en: 'back to the results' } },
  { key: 'F1', when: ['command', 'review'], group: 'layers', layer: 1, label: { ja: '日付線', en: 'dates' } },
  { key: 'F2', when: ['command', 'review'], group: 'layers', layer: 2, label: { ja: '価格線', en: 'prices' } },
  { key: 'F3', when: ['command', 'review'], group: 'layers', layer: 3, label: { ja: '移動平均', en: 'averages' } },
  { key: 'F4', when: ['command', 'review'], group: 'layers', layer: 4, label: { ja: 'RCI', en: 'RCI' } },
  { key: 'F5', when: ['command', 'review'], group: 'layers', layer: 5, label: { ja: 'データ', en: 'data' } },
  { key: 'HELP', when: 'command', group: 'layers', label: { ja: '銘柄名', en: 'name' } },
  { action: 'autoplay', when: 'command', group: 'auto', label: { ja: '自動', en: 'auto-play' } },
  { action: 'slower', when: 'command', group: 'auto', label: { ja: '遅く', en: 'slower' } },
  { action: 'faster', when: 'command', group: 'auto', label: { ja: '速く', en: 'faster' } },
  { action: 'help', when: 'command', group: 'auto', label: { ja: 'キー一覧', en: 'keys' } },
  { key: 'ESC', when: 'command', group: 'auto', label: { ja: '終了', en: 'end' } },
  ...['7', '8', '9', '4', '5', '6', '1', '2', '3', '0'].map((d) =>
    ({ key: d, when: 'line', group: 'pad', label: { ja: d, en: d } })),
  { key: ',', when: 'line', group: 'pad', label: { ja: ',', en: ',' }, name: { ja: 'カンマ', en: 'comma' } },
  { key: 'BS', when: 'line', group: 'pad', label: { ja: '←', en: '←' }, name: { ja: '1 文字消す', en: 'back space' } },
  { key: 'RETURN', when: 'line', group: 'pad', prominent: true, label: { ja: '決定', en: 'RETURN' } },
  { key: 'ESC', when: 'line', group: 'pad', label: { ja: '取消', en: 'ESC' }, name: { ja: '注文を取り消す', en: 'ESC: no order' } },
  { action: 'fullscreen', when: 'always', group: 'page', label: { ja: '全画面', en: 'full screen' } },
  { action: 'settings', when: 'always', group: 'page', label: { ja: '設定', en: 'settings' } },
];

const ACTIONS = {
  autoplay: () => giveKey(...KEY_EVENTS.a),
  slower,
  faster,
  help: () => giveKey(...KEY_EVENTS.h),
  fullscreen: toggleFullscreen,
  settings: () => document.dispatchEvent(new CustomEvent('travekon-settings')),
};

const box = document.getElementById('controls');
const layersOn = [false, false, false, false, false, false]; // by layer number, 1..5
const buttons = [];

// The game's key of a script name, as the keyboard gives it.
export function giveToken(token) {
  giveKey(...KEY_EVENTS[token]);
}

// The buttons of the table, in its order within their groups; dataOn: the data line shows
// from the start (-P).
export function makeControls(dataOn) {
  layersOn[5] = dataOn;
  const lang = pageLanguage();
  const groups = {};
  for (const row of CONTROLS) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = row.label[lang];
    if (row.name) b.setAttribute('aria-label', `${row.label[lang]} (${row.name[lang]})`); // the name holds what shows
    if (row.key) b.dataset.key = row.key;
    else b.dataset.action = row.action;
    b.dataset.when = [].concat(row.when).join(' ');
    if (row.prominent) b.classList.add('prominent');
    if (row.layer) b.setAttribute('aria-pressed', String(layersOn[row.layer]));
    if (row.action === 'autoplay') b.setAttribute('aria-pressed', 'false');
    // a click keeps the focus where it was, so the keyboard's SPACE stays the game's
    b.addEventListener('mousedown', (e) => e.preventDefault());
    b.addEventListener('click', () => {
      travekon.pointed++;
      if (row.key) giveToken(row.key);
      else ACTIONS[row.action]();
    });
    if (!groups[row.group]) {
      groups[row.group] = document.createElement('div');
      groups[row.group].className = 'group ' + row.group;
      groups[row.group].setAttribute('role', 'group');
      box.append(groups[row.group]);
    }
    groups[row.group].append(b);
    buttons.push([row, b]);
  }
  watchKeys(follow);
  follow(state, null);
}

function follow(s, taken) {
  if (taken) {
    const n = /^F([1-5])$/.exec(taken.key);
    if (n) layersOn[Number(n[1])] = !layersOn[Number(n[1])];
  }
  for (const [row, b] of buttons) {
    const when = [].concat(row.when);
    b.hidden = !when.includes('always') && !when.includes(s.wait);
    if (row.layer) b.setAttribute('aria-pressed', String(layersOn[row.layer]));
    if (row.action === 'autoplay') b.setAttribute('aria-pressed', String(s.playing));
  }
  box.dataset.wait = s.wait || 'none';
  travekon.layers = layersOn.slice(1);
}

// A tap or click on the picture: the next bar, "continue", or nothing at a line or in the review.
export function tapPicture() {
  travekon.pointed++;
  if (['command', 'any', 'results'].includes(state.wait)) giveToken('RETURN');
}
