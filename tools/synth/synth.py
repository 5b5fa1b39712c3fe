#!/usr/bin/env python3
"""Makes the game's placeholder sounds: three short loopable music tracks and a camera-shutter
click, as 22050 Hz mono 16-bit WAV files.

    python3 tools/synth/synth.py            # writes into content/audio/ of this checkout
    python3 tools/synth/synth.py --out DIR  # writes DIR/music/*.wav and DIR/sfx/*.wav

Standard library only. The output is the same bytes on every run (the noise is seeded), so the
files in content/audio/ can be checked against a fresh run.

Each track is a whole number of bars rendered into a ring: a note that rings past the last bar
is folded onto the first, so the end flows into the start when a track is looped.
"""

import argparse
import math
import os
import random
import struct
import wave

RATE = 22050
TWO_PI = 2.0 * math.pi

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name):
    """'A4' -> 440.0; sharps as 'C#4', flats as 'Bb3'."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + NOTE_INDEX[letter] + shift
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


class Ring:
    """A track's samples; writes past the end wrap to the start."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.data = [0.0] * self.n

    def add(self, start_seconds, samples):
        data, n = self.data, self.n
        i = int(round(start_seconds * RATE)) % n
        for s in samples:
            data[i] += s
            i += 1
            if i == n:
                i = 0


# --- voices: each returns the samples of one note ---------------------------------------------


def envelope(length, attack, decay_rate, release):
    """Attack ramp, exponential decay, and a short fade to silence at the very end."""
    total = int((length + release) * RATE)
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(total):
        t = i / RATE
        level = min(1.0, i / a) * math.exp(-decay_rate * t)
        if i > total - r:
            level *= (total - i) / r
        out.append(level)
    return out


def pluck(f, length, gain):
    """A soft plucked string: a few harmonics, the upper ones fading faster."""
    env = envelope(length, 0.004, 3.0, 0.05)
    out = []
    for i, e in enumerate(env):
        t = i / RATE
        s = (math.sin(TWO_PI * f * t)
             + 0.35 * math.exp(-4 * t) * math.sin(TWO_PI * 2 * f * t)
             + 0.12 * math.exp(-7 * t) * math.sin(TWO_PI * 3 * f * t))
        out.append(gain * e * s)
    return out


def bell(f, length, gain):
    """A small bell: a sine phase-modulated at 3.5 times its pitch, the brightness dying away."""
    env = envelope(length, 0.002, 2.2, 0.08)
    out = []
    for i, e in enumerate(env):
        t = i / RATE
        index = 1.0 * math.exp(-6 * t)
        out.append(gain * e * math.sin(TWO_PI * f * t + index * math.sin(TWO_PI * 3.5 * f * t)))
    return out


def pad(freqs, length, gain):
    """A held chord: two slightly detuned sines per note, slow in and slow out."""
    total = int(length * RATE)
    fade_in, fade_out = int(0.35 * RATE), int(0.45 * RATE)
    out = []
    for i in range(total):
        t = i / RATE
        level = min(1.0, i / fade_in, (total - i) / fade_out)
        s = 0.0
        for f in freqs:
            s += math.sin(TWO_PI * f * 0.997 * t) + math.sin(TWO_PI * f * 1.003 * t)
        out.append(gain * level * s / (2 * len(freqs)))
    return out


def bass(f, length, gain):
    """A round bass: odd harmonics falling off fast, like a softened triangle."""
    env = envelope(length, 0.008, 1.6, 0.06)
    out = []
    for i, e in enumerate(env):
        t = i / RATE
        s = (math.sin(TWO_PI * f * t) + math.sin(TWO_PI * 3 * f * t) / 9
             + math.sin(TWO_PI * 5 * f * t) / 25)
        out.append(gain * e * s)
    return out


# --- the tracks ---------------------------------------------------------------------------------


def chord_tones(chord):
    return [freq(n) for n in chord.split()]


def render_track(bpm, beats_per_bar, progression, arpeggio, lead, voice):
    """progression: a chord per bar ('C4 E4 G4'); arpeggio: per beat-step, indexes into the
    chord (None: rest), played `len(arpeggio) / beats_per_bar` to a beat; lead: (bar, beat,
    note, beats) melody notes on top."""
    beat = 60.0 / bpm
    bar = beat * beats_per_bar
    ring = Ring(bar * len(progression))
    step = bar / len(arpeggio)
    for b, chord in enumerate(progression):
        tones = chord_tones(chord)
        t0 = b * bar
        ring.add(t0, pad([f / 2 for f in tones], bar, 0.22))
        ring.add(t0, bass(tones[0] / 4, beat * 1.5, 0.30))
        ring.add(t0 + bar / 2, bass(tones[0] / 4, beat, 0.18))
        for k, idx in enumerate(arpeggio):
            if idx is None:
                continue
            f = tones[idx % len(tones)] * (2 if idx >= len(tones) else 1)
            ring.add(t0 + k * step, pluck(f, step * 2.5, 0.16))
    for b, on_beat, note, beats in lead:
        ring.add(b * bar + on_beat * beat, voice(freq(note), beats * beat, 0.20))
    return ring.data


def sunny_stroll():
    """Bright and walking: C G Am F twice, eighth-note arpeggios, a bell tune on top."""
    progression = ["C4 E4 G4", "G3 B3 D4", "A3 C4 E4", "F3 A3 C4"] * 2
    arpeggio = [0, 1, 2, 3, 2, 1, 0, 1]
    lead = [(0, 0, "E5", 1.5), (0, 2, "G5", 2), (1, 0, "D5", 1.5), (1, 2, "B4", 2),
            (2, 0, "C5", 1.5), (2, 2, "E5", 2), (3, 0, "A4", 2), (3, 2, "C5", 2),
            (4, 0, "G5", 1), (4, 1, "E5", 1), (4, 2, "C5", 2), (5, 0, "D5", 1.5),
            (5, 2, "G4", 2), (6, 0, "A4", 1), (6, 1, "C5", 1), (6, 2, "E5", 2),
            (7, 0, "F5", 1.5), (7, 2, "E5", 1), (7, 3, "D5", 1)]
    return render_track(100, 4, progression, arpeggio, lead, bell)


def garden_waltz():
    """A light waltz in F: F Dm Bb C, a rising figure each bar, a plucked tune."""
    progression = ["F3 A3 C4", "D3 F3 A3", "Bb3 D4 F4", "C4 E4 G4"] * 4
    arpeggio = [0, None, 1, 2, 3, 2]
    lead = []
    tune = ["C5", "A4", "D5", "E5", "F5", "D5", "F5", "G5",
            "A5", "F5", "D5", "C5", "D5", "Bb4", "G4", "C5"]
    for b, note in enumerate(tune):
        lead.append((b, 0, note, 2))
    return render_track(126, 3, progression, arpeggio, lead, pluck)


def starlit_lullaby():
    """Slow and soft in A minor: Am F C G Am E, wide arpeggios and a few bell notes."""
    progression = ["A3 C4 E4", "F3 A3 C4", "C4 E4 G4", "G3 B3 D4", "A3 C4 E4", "E3 G#3 B3"]
    arpeggio = [0, 2, 3, 4, 5, 4, 3, 2]
    lead = [(0, 0, "E5", 3), (1, 0, "C5", 3), (2, 0, "G5", 2), (2, 2, "E5", 2),
            (3, 0, "D5", 3), (4, 0, "C5", 2), (4, 2, "E5", 2), (5, 0, "B4", 4)]
    return render_track(76, 4, progression, arpeggio, lead, bell)


# --- the shutter --------------------------------------------------------------------------------


def shutter():
    """Two quick mechanical clicks, opening and closing: noise bursts with a thump and a tick."""
    rng = random.Random(20240611)
    total = int(0.32 * RATE)
    out = [0.0] * total
    for start, strength in ((0.0, 1.0), (0.085, 0.75)):
        i0 = int(start * RATE)
        low = 0.0
        for i in range(int(0.06 * RATE)):
            t = i / RATE
            noise = rng.uniform(-1.0, 1.0)
            low += 0.35 * (noise - low)  # a one-pole low-pass: a duller rattle
            s = ((noise - low) * 0.6 * math.exp(-t / 0.004)
                 + low * 0.5 * math.exp(-t / 0.012)
                 + 0.8 * math.exp(-t / 0.018) * math.sin(TWO_PI * 170 * t)
                 + 0.25 * math.exp(-t / 0.006) * math.sin(TWO_PI * 3100 * t))
            if i0 + i < total:
                out[i0 + i] += strength * s
    return out


# --- the tap --------------------------------------------------------------------------------


def tap():
    """A soft, short wooden tap for button presses: a low sine knock and a quieter overtone,
    both dying away within a few hundredths of a second."""
    total = int(0.09 * RATE)
    out = []
    for i in range(total):
        t = i / RATE
        attack = min(1.0, t / 0.002)
        out.append(attack * (math.exp(-t / 0.018) * math.sin(TWO_PI * 660 * t)
                             + 0.35 * math.exp(-t / 0.008) * math.sin(TWO_PI * 1580 * t)))
    return out


# --- output -------------------------------------------------------------------------------------


def write_wav(path, samples, peak=0.7):
    top = max(abs(s) for s in samples) or 1.0
    scale = peak / top
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767)))
                      for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print(f"{path}: {len(samples) / RATE:.2f} s")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "content", "audio"))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=default_out, help="folder that gets music/ and sfx/")
    args = parser.parse_args()
    music = os.path.join(args.out, "music")
    sfx = os.path.join(args.out, "sfx")
    os.makedirs(music, exist_ok=True)
    os.makedirs(sfx, exist_ok=True)
    write_wav(os.path.join(music, "sunny_stroll.wav"), sunny_stroll())
    write_wav(os.path.join(music, "garden_waltz.wav"), garden_waltz())
    write_wav(os.path.join(music, "starlit_lullaby.wav"), starlit_lullaby())
    write_wav(os.path.join(sfx, "camera_shutter.wav"), shutter(), peak=0.8)
    write_wav(os.path.join(sfx, "tap.wav"), tap(), peak=0.35)


if __name__ == "__main__":
    main()
