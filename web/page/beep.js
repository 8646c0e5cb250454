// The beep: a square tone near 2 kHz for 0.1 s; beeps follow one another.
import { travekon } from './hooks.js';

let audio = null;
let audioEnd = 0;

export function beep() {
  travekon.beeps++;
  try {
    if (!audio) audio = new AudioContext();
    if (audio.state === 'suspended') audio.resume();
    const start = Math.max(audio.currentTime, audioEnd);
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 2004;
    gain.gain.value = 0.1;
    tone.connect(gain).connect(audio.destination);
    tone.start(start);
    tone.stop(start + 0.1);
    audioEnd = start + 0.1;
  } catch {
    // no audio: no beep, as on a machine without a sound device
  }
}
