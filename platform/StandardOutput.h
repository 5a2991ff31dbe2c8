// Standard output of the small command-line programs, with write errors that
// are not lost: a full device or a closed pipe ends the program with status 1
// and a message naming the cause, not with status 0 and nothing said.
#pragma once

// Puts stdout and std::cout behind a stream that keeps the cause of its
// first failed write, and checks at exit (by exit() or the end of main) that
// everything written reached the descriptor: if not, "PROGRAM: standard
// output: CAUSE" goes to standard error and the program ends with status 1.
// Called once, first thing in main.
void WatchStandardOutput(const char* program);
