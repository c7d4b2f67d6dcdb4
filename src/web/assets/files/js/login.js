const messages = {
  1: "wrong user name or password",
  2: "too many attempts — try again in 15 minutes",
  3: "can't reach Navidrome",
  4: "sign-in is limited right now — try again later",
};
const params = new URLSearchParams(location.search);
const code = params.get("e");
const line = document.getElementById("err");
const button = document.querySelector("button[type=submit]");

// Navidrome takes five sign-ins from one address in 20 seconds; the page counts down to the next.
function waitForTurn(seconds) {
  let left = seconds;
  button.disabled = true;
  const show = () => {
    if (left <= 0) {
      line.textContent = "";
      button.disabled = false;
      return;
    }
    line.textContent = `Navidrome takes no more sign-ins for now — try again in ${left} s`;
    left -= 1;
    setTimeout(show, 1000);
  };
  show();
}

if (code === "5") {
  const seconds = Number.parseInt(params.get("wait") ?? "", 10);
  waitForTurn(Number.isFinite(seconds) ? Math.min(Math.max(seconds, 1), 60) : 20);
} else if (code === "6") {
  const version = params.get("v");
  line.textContent = version
    ? `Navidrome ${version} is too old: vantor needs 0.55.0 or newer`
    : "this server doesn't say which Navidrome it is: vantor needs 0.55.0 or newer";
} else if (code) {
  line.textContent = messages[code] ?? "sign-in failed";
}

document.querySelector("form").addEventListener("submit", () => {
  line.textContent = "signing in…";
});
