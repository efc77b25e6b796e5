// Tasks: cooperative jobs; worker threads, tasks, events, semaphores and multiprocessing.
#ifndef ZT_TASKS_H
#define ZT_TASKS_H

#include "zt_foundation.h"

#endif
