// Decides when a play counts: once half the track, or four minutes, was actually heard.
// Seeks do not count as listening.

export const MAX_LISTEN_STEP_SECS = 2;

export class ScrobbleTracker {
  trackId = null;
  duration = 0;
  submitted = false;
  listened = 0;
  lastPos = null;

  onTrackStarted(id, durationSecs) {
    this.clear();
    this.trackId = id;
    this.duration = Number.isFinite(durationSecs) && durationSecs > 0 ? durationSecs : 0;
  }

  setDuration(secs) {
    if (Number.isFinite(secs) && secs > 0) this.duration = secs;
  }

  clear() {
    this.trackId = null;
    this.duration = 0;
    this.submitted = false;
    this.listened = 0;
    this.lastPos = null;
  }

  /// Answers the track id once per play when the play counts, else null.
  checkSubmit(id, pos) {
    if (this.submitted || this.duration === 0 || !Number.isFinite(pos)) return null;
    if (!id || id !== this.trackId) {
      this.lastPos = null;
      return null;
    }
    if (this.lastPos !== null) {
      const step = pos - this.lastPos;
      if (step > 0 && step <= MAX_LISTEN_STEP_SECS) this.listened += step;
    }
    this.lastPos = pos;
    if (this.listened >= Math.min(this.duration / 2, 240)) {
      this.submitted = true;
      return id;
    }
    return null;
  }
}
