#pragma once

// The allocations this thread may still make through this program's operator new before memory runs
// out; none fails while negative.
long& allocationsLeft();
