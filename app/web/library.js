// C functions of the browser build that call into the page (pre.js).
mergeInto(LibraryManager.library, {
  cd_files_changed: function () {
    if (Module.cdFilesChanged) Module.cdFilesChanged();
  },
});
