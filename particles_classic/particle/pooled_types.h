#pragma once
#include <list>

#include "core/params/free_list.h"
#include "core/params/safe_ptr.h"

class ClassicParticle;
class InnerParticleRoutine;

template <class T>
using PooledList = std::list<T, FreeListAllocator<T>>;

// A particle list: the live particles of a system, or a batch an emitter returns.
using ParticleList = PooledList<DS_SafePtr<ClassicParticle>>;
using RoutineList = PooledList<DS_SafePtr<InnerParticleRoutine>>;
