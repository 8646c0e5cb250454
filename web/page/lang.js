// The page's two languages. Its own labels, buttons and messages follow the browser (Japanese
// where it prefers Japanese, English elsewhere). The game's language is the --lang word of the
// address (?args=), as on the command line, the game's own Japanese without one; the switch at
// the top of the page writes it into the address and keeps it in the browser's storage, for a
// later visit whose address has none (a fresh browser gets the described game).
import { params } from './address.js';

const KEPT = 'travekon:lang'; // the game's language the switch chose last
const LANGUAGES = ['ja', 'en'];

export const pageLanguage = () =>
  ((navigator.languages && navigator.languages[0]) || navigator.language || '').toLowerCase().startsWith('ja')
    ? 'ja'
    : 'en';

// The page's texts, each in both languages; a function takes what the text tells.
const TEXTS = {
  keys: {
    ja: 'RETURN/SPACE 次の足、k 買い、u 売り、F1-F5 表示、F12/End 銘柄名、h キー一覧、ESC 終了',
    en: 'RETURN or SPACE next bar, k buy, u sell, F1-F5 layers, F12 or End the name, h the keys, ESC end',
  },
  picture: { ja: 'ゲームの画面 (タップで次の足)', en: "the game's screen (a tap: the next bar)" },
  controls: { ja: 'ゲームの操作', en: "the game's controls" },
  prices: { ja: '自分の株価 (CSV): ', en: 'your prices (CSV): ' },
  playingOwn: { ja: '自分の株価でプレイ中: ', en: 'playing your prices: ' },
  sample: { ja: 'サンプルに戻る', en: 'the sample' },
  again: { ja: '新しいゲーム', en: 'new game' },
  gameLanguage: { ja: 'ゲームの言語: ', en: "the game's language: " },
  loadingGame: { ja: 'ゲームを読み込んでいます...', en: 'Loading the game...' },
  loadingData: { ja: '株価データを読み込んでいます...', en: 'Loading the price data...' },
  noData: { ja: (why) => 'データを読み込めませんでした: ' + why, en: (why) => 'The page could not load its data: ' + why },
  noGlyphs: {
    ja: (why) => '文字の形を読み込めませんでした: ' + why,
    en: (why) => "The page could not load the game's letters: " + why,
  },
  stopped: { ja: (why) => 'ゲームが止まりました: ' + why, en: (why) => 'The game stopped: ' + why },
  notKept: {
    ja: (path, why) => `ブラウザに ${path} を保存できませんでした (${why})。ページを離れる前にダウンロードしてください。`,
    en: (path, why) => `The browser did not keep ${path} (${why}): download it before you leave the page.`,
  },
  download: { ja: 'ダウンロード: ', en: 'Download: ' },
  noOwnPrices: {
    ja: 'このブラウザには自分の株価がありません。先に CSV ファイルを選んでください。',
    en: 'No prices of your own are kept in this browser: choose CSV files first.',
  },
  noDpac: { ja: 'dpac.js を読み込めませんでした', en: 'dpac.js could not be loaded' },
  importing: { ja: '自分の株価からデータを作っています...', en: 'Making a data set of your prices...' },
  storageFull: { ja: 'ブラウザの保存領域にデータが入りません。', en: "The browser's storage cannot take the data set." },
  notImported: {
    ja: (why) => 'dpac import はファイルを受け付けませんでした: ' + why,
    en: (why) => 'dpac import did not take the files: ' + why,
  },
  playOwn: { ja: '自分の株価でプレイ', en: 'play on your prices' },
  ready: {
    ja: (what) => `自分の株価の準備ができました (${what}): `,
    en: (what) => `Your prices are ready (${what}): `,
  },
  // the daily game and the links of games (daily.js)
  daily: { ja: '今日のチャート', en: "today's chart" },
  share: { ja: '共有', en: 'share' },
  openLink: { ja: 'リンクを開く: ', en: 'open a link: ' },
  linkName: { ja: 'ゲームのリンク', en: "a game's link" },
  watch: { ja: '見る', en: 'watch' },
  atOnce: { ja: 'すぐ最後まで', en: 'at once' },
  copied: { ja: '共有する文をクリップボードに写しました。', en: 'The share text is on the clipboard.' },
  notCopied: {
    ja: (why) => `共有する文を写せませんでした (${why})。画面から写してください。`,
    en: (why) => `The share text could not be copied (${why}): copy it from the screen.`,
  },
  notALink: {
    ja: 'ゲームのリンクではありません (travekon:... か ?replay=... のあるアドレス)。',
    en: "That is not a game's link (travekon:... or an address with ?replay=...).",
  },
};

export function pageText(name, ...args) {
  const t = TEXTS[name][pageLanguage()];
  return typeof t === 'function' ? t(...args) : t;
}

const words = () => (params.get('args') || '').split(/\s+/).filter((w) => w !== '');
const langWord = () => words().find((w) => w.startsWith('--lang='));

// The game's language: the --lang word of the address, the game's own Japanese without one.
export const gameLanguage = () => (langWord() === '--lang=en' ? 'en' : 'ja');

// Every element with data-text="NAME" gets that text. The page is in the game's language (the
// picture, its text and the text screen); the page's own words around it in the browser's.
export function labelPage() {
  document.documentElement.lang = gameLanguage();
  for (const id of ['side', 'settings']) document.getElementById(id).lang = pageLanguage();
  for (const e of document.querySelectorAll('[data-text]')) e.textContent = pageText(e.dataset.text);
  document.getElementById('canvas').setAttribute('aria-label', pageText('picture'));
  document.getElementById('controls').setAttribute('aria-label', pageText('controls'));
}

function kept() {
  try {
    return localStorage.getItem(KEPT);
  } catch {
    return null;
  }
}

// The address with the game's language lang: the words of ?args= with --lang=lang in the place
// of any --lang word, everything else as it was.
function addressIn(lang) {
  const q = new URLSearchParams(params);
  q.set('args', [...words().filter((w) => !w.startsWith('--lang=')), '--lang=' + lang].join(' '));
  return '?' + q.toString();
}

// A visit whose address has no --lang plays in the language the switch kept, and the address
// says so; call before the command line is read.
export function keptLanguage() {
  const lang = kept();
  if (langWord() !== undefined || !LANGUAGES.includes(lang)) return;
  params.set('args', [...words(), '--lang=' + lang].join(' '));
  history.replaceState(null, '', '?' + params.toString());
}

// The switch at the top: a link for each language, the one playing marked; a choice is kept and
// plays in the address that names it.
export function languageSwitch() {
  const playing = (langWord() || '--lang=ja').slice('--lang='.length);
  for (const lang of LANGUAGES) {
    const a = document.getElementById('lang-' + lang);
    a.href = addressIn(lang);
    if (lang === playing) a.setAttribute('aria-current', 'true');
    a.addEventListener('click', () => {
      try {
        localStorage.setItem(KEPT, lang);
      } catch {
        // the address alone says it then
      }
    });
  }
}
