// The hooks of the tests, and of anyone who wants to look in (README, "The browser edition"):
// window.travekon.
import { readFile } from './fs.js';
import { standardOutput } from './terminal.js';

export const travekon = {
  done: false, // the game has ended (its main returned or it exited)
  status: null, // its exit code then
  beeps: 0,
  waiting: false, // the game waits for the player's key (not auto-play's), and none is queued
  wait: null, // what it waits for: 'command', 'any' key, a 'line''s key, 'results', 'review'; null while busy or done
  layers: [], // the layers F1 .. F5 the controls show on
  pointed: 0, // taps and clicks the controls and the picture have taken
  glyphsAsked: 0, // the game's asks for the text screen's glyphs apart from its program
  // milliseconds from the page's start: the game begins, its first screen, its end
  mainStart: null,
  firstScreen: null,
  ended: null,
  readFile, // a path of the game's folder, or an absolute one; null when there is none
  output: standardOutput, // the bytes the game wrote to its standard output
};
