// The program's entry: single-instance check, start-up, main loop, exit.
#pragma once

int GameMain(int argc, char** argv);
