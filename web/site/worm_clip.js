// The page's "Picture" and "Record" buttons: the screen as a 640x480 PNG of the canvas (its exact colours), and a
// WebM of what the page shows and plays, from the canvas's stream and the sound's, until pressed again (at most five
// minutes). Both files are named after the program and the time. The page hands itself over as window.wormPage.
const MOST_RECORDING_MS = 5 * 60 * 1000;
const LABELS = {
  nl: { picture: "Plaatje", record: "Opnemen", stop: "Stop opname" },
  en: { picture: "Picture", record: "Record", stop: "Stop recording" },
};

function fileName(program, extension) {
  const now = new Date();
  const two = (n) => String(n).padStart(2, "0");
  const stamp = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
    `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  return `${program}-${stamp}.${extension}`;
}

function offer(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60 * 1000);
}

class ClipButtons {
  constructor(page) {
    this.page = page;
    this.labels = LABELS[document.documentElement.lang] || LABELS.en;
    this.recorder = null;
    this.pictureButton = this.button("picture", this.labels.picture, () => this.takePicture());
    this.recordButton = this.button("record", this.labels.record, () => this.toggleRecording());
    // After the page's own buttons and before its link, in the order Tab takes them.
    document.getElementById("mute").after(" ", this.pictureButton, " ", this.recordButton);
  }

  button(id, label, action) {
    const button = document.createElement("button");
    button.type = "button";
    button.id = id;
    button.textContent = label;
    // As the on-screen keys: a tap acts at once and the canvas keeps the focus for the keys.
    button.addEventListener("pointerdown", (event) => event.preventDefault());
    button.addEventListener("click", action);
    return button;
  }

  // toBlob takes the canvas as it is at the call: the picture is the screen of this moment.
  takePicture() {
    this.page.canvas.toBlob((blob) => { if (blob) offer(blob, fileName(this.page.program, "png")); }, "image/png");
  }

  toggleRecording() {
    if (this.recorder) this.stopRecording();
    else this.startRecording();
  }

  startRecording() {
    const stream = this.page.canvas.captureStream(60);
    const sound = this.page.host.sound;
    let tap = null;
    if (sound) {
      // Beside the speakers, into the recording: the same samples the user hears.
      tap = sound.context.createMediaStreamDestination();
      sound.node.connect(tap);
      for (const track of tap.stream.getAudioTracks()) stream.addTrack(track);
    }
    const type = ["video/webm;codecs=vp9,opus", "video/webm;codecs=vp8,opus", "video/webm"]
      .find((candidate) => MediaRecorder.isTypeSupported(candidate));
    const recorder = new MediaRecorder(stream, type ? { mimeType: type } : {});
    const pieces = [];
    recorder.ondataavailable = (event) => { if (event.data.size > 0) pieces.push(event.data); };
    recorder.onstop = () => {
      if (tap) {
        try { sound.node.disconnect(tap); } catch (error) { /* the run's sound has ended already */ }
      }
      for (const track of stream.getTracks()) track.stop();
      offer(new Blob(pieces, { type: "video/webm" }), fileName(this.page.program, "webm"));
    };
    recorder.start(1000);
    this.recorder = recorder;
    this.limit = setTimeout(() => this.stopRecording(), MOST_RECORDING_MS);
    this.recordButton.textContent = this.labels.stop;
    this.recordButton.setAttribute("aria-pressed", "true");
  }

  stopRecording() {
    clearTimeout(this.limit);
    if (this.recorder.state !== "inactive") this.recorder.stop();
    this.recorder = null;
    this.recordButton.textContent = this.labels.record;
    this.recordButton.setAttribute("aria-pressed", "false");
  }
}

// The page is made on DOMContentLoaded, after this module has run.
window.addEventListener("DOMContentLoaded", () => {
  if (window.wormPage) window.wormClips = new ClipButtons(window.wormPage);
});
