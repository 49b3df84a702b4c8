// The script player under node sees the process's environment (data folder,
// font folder), as the native one does.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () { Object.assign(ENV, process.env); });
