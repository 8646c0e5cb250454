// The beep: a square tone near 2 kHz for 0.1 s; beeps follow one another.
import { travekon } from './hooks.js';

let audio = null;
let audioEnd = 0;

function context() {
  if (!audio) audio = new AudioContext();
  if (audio.state === 'suspended') audio.resume();
  return audio;
}

// The first gesture of the player (a browser sounds nothing before one): the sound starts.
export function unlockSound() {
  try {
    context();
  } catch {
    // no audio
  }
}

export function beep() {
  travekon.beeps++;
  try {
    const a = context();
    const start = Math.max(a.currentTime, audioEnd);
    const tone = a.createOscillator();
    const gain = a.createGain();
    tone.type = 'square';
    tone.frequency.value = 2004;
    gain.gain.value = 0.1;
    tone.connect(gain).connect(a.destination);
    tone.start(start);
    tone.stop(start + 0.1);
    audioEnd = start + 0.1;
  } catch {
    // no audio: no beep, as on a machine without a sound device
  }
}
