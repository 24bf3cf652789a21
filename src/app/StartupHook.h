#pragma once

// The program's entry into the game, called once by the desktop program
// before it launches the application: logs one debug line under "main",
// creates the one GameApplication and connects the ads plugin to the host.
void startupHook();
