#pragma once

// The program's entry into the game, called once by the runner, with the
// engine context made, before it launches the application: logs one debug
// line under "main", creates the one GameApplication (the context owns it)
// and connects the host.
void startupHook();
