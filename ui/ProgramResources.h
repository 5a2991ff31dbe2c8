// The program's texts, templates, pictures and sound handed to ui/kit, which
// holds none of its own: called once at start, before the command line is
// answered and before the first window (calling it again changes nothing).
#pragma once

void UseProgramResources();
