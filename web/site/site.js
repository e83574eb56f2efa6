// What every page of the site does: the service worker that keeps the site for offline use after the first visit.
if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("service_worker.js").catch((error) => {
    console.warn("No offline copy of the site: " + error.message);
  });
}
