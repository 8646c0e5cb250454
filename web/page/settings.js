// The settings panel: the game's options as fields, checked as the command line takes them, and
// written into the address (?args=), so that a game can be bookmarked and sent; the last choice
// is kept in the browser's storage. It shows before the game when the address names none, and
// from the settings control at any time (playing then starts a new game).
import { params } from './address.js';
import { pageLanguage } from './lang.js';

const KEPT = 'travekon:settings'; // the words the panel played last
const LANG_KEPT = 'travekon:lang'; // the language switch's (lang.js)
const MAX16 = 32767; // the options are 16-bit numbers: more would wrap round

const say = (ja, en) => ({ ja, en });

// One row a field: the option's letter (-L500) or word (--pace=, or --assist, a switch), what it
// takes, its default.
// prettier-ignore
const FIELDS = [
  { id: 'period', kind: 'choice', label: say('足', 'bars'),
    choices: [['', say('日足', 'daily')], ['-W', say('週足', 'weekly')], ['-M', say('月足', 'monthly')]] },
  { id: 'width', letter: 'G', kind: 'number', min: 1, max: MAX16, def: 6, label: say('ローソク足幅 (ドット)', 'candle width (dots)') },
  { id: 'averages', letter: 'A', kind: 'list', def: '25,75', label: say('移動平均の日数', 'moving averages (bars)') },
  { id: 'rci', letter: 'R', kind: 'list', def: '9,20', label: say('RCI の日数', 'RCI (bars)') },
  { id: 'loss', letter: 'L', kind: 'number', min: 0, max: MAX16, def: 50, label: say('最大損失額 (万円)', 'loss limit (10,000 yen)') },
  { id: 'target', letter: 'T', kind: 'number', min: 0, max: MAX16, def: 100, label: say('目標利益 (万円)', 'target (10,000 yen)') },
  { id: 'funds', letter: 'S', kind: 'number', min: 1, max: MAX16, def: 500, label: say('資金 (万円)', 'funds (10,000 yen)') },
  { id: 'days', letter: 'D', kind: 'number', min: 1, max: MAX16, def: 120, label: say('投資期間 (日)', 'holding days') },
  { id: 'short', letter: 'K', kind: 'off', label: say('空売り', 'short selling') },
  { id: 'limit', letter: 'P', kind: 'on', label: say('指値注文', 'limit orders') },
  { id: 'codes', word: '--codes=', kind: 'codes', label: say('銘柄コード (カンマ区切り、all)', 'stocks (codes, commas; all)') },
  { id: 'lang', word: '--lang=', kind: 'choice', label: say('ゲームの言語', "the game's language"),
    choices: [['ja', say('日本語', '日本語')], ['en', say('English', 'English')]] },
  { id: 'pace', word: '--pace=', kind: 'number', min: 0, max: 60000, def: '', label: say('自動進行の間隔 (ミリ秒)', 'pace (ms)') },
  { id: 'assist', word: '--assist', kind: 'on', label: say('自分の売買をチャートに表示', 'your trades on the chart') },
];

const TEXTS = {
  title: say('ゲームの設定', 'The game'),
  play: say('プレイ', 'play'),
  close: say('閉じる', 'close'),
  number: say((min, max) => `${min} から ${max} までの整数で`, (min, max) => `a whole number from ${min} to ${max}`),
  list: say('1 から 32767 までの整数を 5 つまで、カンマ区切りで (31 文字まで)',
    'up to five whole numbers from 1 to 32767, with commas (31 characters at most)'),
  codes: say('1 から 2559999 までのコードをカンマ区切りで、または all', 'codes from 1 to 2559999 with commas, or all'),
};
const t = (pair) => pair[pageLanguage()];

const optionLetter = (w) => (w[0] === '-' || w[0] === '/') && w[1] !== '-' && w.length >= 2 ? w[1].toUpperCase() : null;

// The fields' values in the words of a command line (the first word of an option holds, as on
// the command line), and the words no field stands for, kept as they are.
export function fromWords(words) {
  const v = {};
  const rest = [];
  for (const w of words) {
    const letter = optionLetter(w);
    if (letter === 'W' || letter === 'M') {
      if (!('period' in v)) v.period = '-' + letter;
      continue;
    }
    const named = (x) => (x.kind === 'on' ? w === x.word : w.startsWith(x.word));
    const f = FIELDS.find((x) => (x.letter && x.letter === letter) || (x.word && named(x)));
    if (!f) {
      rest.push(w);
      continue;
    }
    if (f.id in v) continue;
    if (f.kind === 'on') v[f.id] = true;
    else if (f.kind === 'off') v[f.id] = false;
    else v[f.id] = f.word ? w.slice(f.word.length) : w.slice(2);
  }
  return { values: v, rest };
}

const whole = (s, min, max) => /^\d{1,6}$/.test(s) && Number(s) >= min && Number(s) <= max;

// What is wrong with a field's text, or null; checks the command line makes, and the bounds
// within which the game takes a number as it is.
export function problem(f, text) {
  if (text === '') return null;
  if (f.kind === 'number') return whole(text, f.min, f.max) ? null : t(TEXTS.number)(f.min, f.max);
  if (f.kind === 'list') {
    const parts = text.split(',');
    return text.length <= 31 && parts.length <= 5 && parts.every((p) => whole(p, 1, MAX16)) ? null : t(TEXTS.list);
  }
  if (f.kind === 'codes')
    return text === 'all' || text.split(',').every((c) => /^\d{1,8}$/.test(c) && Number(c) >= 1 && Number(c) <= 2559999)
      ? null
      : t(TEXTS.codes);
  return null;
}

// The words of the fields' values: nothing for a default, the language always.
export function toWords(values) {
  const words = [];
  for (const f of FIELDS) {
    const v = values[f.id];
    if (f.kind === 'choice' && f.id === 'period') {
      if (v) words.push(v);
    } else if (f.kind === 'on') {
      if (v) words.push(f.word || '-' + f.letter);
    } else if (f.kind === 'off') {
      if (v === false) words.push('-' + f.letter);
    } else if (v !== undefined && v !== '' && String(v) !== String(f.def)) {
      words.push(f.word ? f.word + v : '-' + f.letter + v);
    }
  }
  return words;
}

function kept(name) {
  try {
    return localStorage.getItem(name);
  } catch {
    return null;
  }
}

const addressWords = () => (params.get('args') || '').split(/\s+/).filter((w) => w !== '');

// An address that plays no game of its own: the panel comes first.
export const settingsFirst = () => !['args', 'keys', 'clock', 'data'].some((k) => params.has(k));

const dialog = document.getElementById('settings');
let made = false;
const inputs = {};
let before = true; // the panel before the game: no closing it but by playing

function make() {
  made = true;
  const form = document.createElement('form');
  form.method = 'dialog';
  form.noValidate = true;
  const h = document.createElement('h2');
  h.id = 'settings-title';
  h.textContent = t(TEXTS.title);
  form.append(h);
  for (const f of FIELDS) {
    const label = document.createElement('label');
    const name = document.createElement('span');
    name.textContent = t(f.label);
    let input;
    if (f.kind === 'choice') {
      input = document.createElement('select');
      for (const [value, text] of f.choices) input.append(new Option(t(text), value));
    } else {
      input = document.createElement('input');
      input.type = f.kind === 'on' || f.kind === 'off' ? 'checkbox' : 'text';
      if (f.kind === 'number') input.inputMode = 'numeric';
      if (f.def !== undefined && f.def !== '') input.placeholder = String(f.def);
      input.autocomplete = 'off';
    }
    input.name = f.id;
    const wrong = document.createElement('div');
    wrong.className = 'wrong';
    wrong.id = 'wrong-' + f.id;
    wrong.setAttribute('aria-live', 'polite');
    input.setAttribute('aria-describedby', wrong.id);
    label.append(name, input);
    form.append(label, wrong);
    inputs[f.id] = { f, input, wrong };
  }
  const buttons = document.createElement('div');
  buttons.className = 'buttons';
  const close = document.createElement('button');
  close.type = 'button';
  close.value = 'close';
  close.id = 'settings-close';
  close.textContent = t(TEXTS.close);
  close.addEventListener('click', () => dialog.close());
  const play = document.createElement('button');
  play.type = 'submit';
  play.id = 'settings-play';
  play.textContent = t(TEXTS.play);
  buttons.append(close, play);
  form.append(buttons);
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    playChosen();
  });
  dialog.append(form);
  dialog.addEventListener('cancel', (e) => {
    if (before) e.preventDefault();
  });
}

function fill(values) {
  for (const { f, input } of Object.values(inputs)) {
    const v = values[f.id];
    if (f.kind === 'on') input.checked = v === true;
    else if (f.kind === 'off') input.checked = v !== false;
    else if (f.id === 'lang') input.value = v === 'en' ? 'en' : kept(LANG_KEPT) === 'en' && v === undefined ? 'en' : 'ja';
    else if (f.kind === 'choice') input.value = v || '';
    else input.value = v === undefined ? '' : String(v);
  }
}

function playChosen() {
  const values = {};
  let first = null;
  for (const { f, input, wrong } of Object.values(inputs)) {
    const text = f.kind === 'on' || f.kind === 'off' ? null : input.value.trim();
    const why = text === null ? null : problem(f, text);
    wrong.textContent = why || '';
    input.setAttribute('aria-invalid', why ? 'true' : 'false');
    if (why && !first) first = input;
    values[f.id] = f.kind === 'on' || f.kind === 'off' ? input.checked : text;
  }
  if (first) {
    first.focus();
    return;
  }
  const { rest } = fromWords(addressWords());
  const words = [...toWords(values), ...rest.filter((w) => !w.startsWith('--lang='))];
  try {
    localStorage.setItem(KEPT, words.join(' '));
    localStorage.setItem(LANG_KEPT, values.lang);
  } catch {
    // the address alone says it then
  }
  const q = new URLSearchParams();
  if (params.get('data') === 'own') q.set('data', 'own');
  q.set('args', words.join(' '));
  location.assign('?' + q.toString());
}

// The panel: before the game filled with the last choice (the address names no game then),
// during one with the words it plays.
export function openSettings(first) {
  if (!made) make();
  before = first;
  document.getElementById('settings-close').hidden = first;
  const last = (kept(KEPT) || '').split(' ').filter((w) => w !== '');
  const words = first && last.length > 0 ? last : addressWords();
  fill(fromWords(words).values);
  if (!dialog.open) dialog.showModal();
}
