// The address as the command line: ?args=WORDS (+ or blanks between them), ?clock=N, ?keys=NAME,
// ?data=own; and the addresses of the links beside the screen.
export const params = new URLSearchParams(location.search);

const words = (q) => (q.get('args') || '').split(/\s+/).filter((w) => w !== '');

// --sample is what the page always plays (its own sample, or ?data=own): the word goes no further.
export function commandLine() {
  const line = words(params).filter((w) => w !== '--sample');
  if (params.has('clock')) line.push('--clock=' + params.get('clock'));
  if (params.has('keys')) line.push('--keys=' + params.get('keys'));
  return line;
}

// A key script comes from the page's own server, by a plain relative name; any other name is
// not fetched, and the game says it cannot read it.
export function servedName(name) {
  return /^[A-Za-z0-9._-]+(\/[A-Za-z0-9._-]+)*$/.test(name) && !name.split('/').some((s) => s === '..' || s === '.');
}

export const playsOwnPrices = () => params.get('data') === 'own';

// A new game: the same words, a clock of its own, no key script.
function newGame() {
  const q = new URLSearchParams(params);
  q.delete('clock');
  q.delete('keys');
  return q;
}

export const newGameAddress = () => '?' + newGame().toString();

// A new game on the sample.
export function sampleAddress() {
  const q = newGame();
  q.delete('data');
  return '?' + q.toString();
}

// The address that plays the own data set: the same words, and --codes=all (every stock of it).
export function ownAddress() {
  const q = new URLSearchParams(params);
  q.delete('keys');
  q.delete('clock');
  q.set('data', 'own');
  const rest = words(q).filter((w) => !w.startsWith('--codes='));
  q.set('args', [...rest, '--codes=all'].join(' '));
  return '?' + q.toString();
}
