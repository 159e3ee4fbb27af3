#pragma once
#include <list>

#include "core/params/safe_ptr.h"
#include "particles_classic/particle/free_lists.h"

// The counted types of the classic particle systems take their holders from the free
// lists. The specialisations sit here, before any use of the pointers, so that every
// translation unit sees the same holder source.
class ClassicParticle;
class InnerParticleRoutine;
class RoutineCondition;
class RoutineAction;

template <>
struct SafePtrHolderSource<ClassicParticle> : FreeListHolderSource {};
template <>
struct SafePtrHolderSource<InnerParticleRoutine> : FreeListHolderSource {};
template <>
struct SafePtrHolderSource<RoutineCondition> : FreeListHolderSource {};
template <>
struct SafePtrHolderSource<RoutineAction> : FreeListHolderSource {};

template <class T>
using PooledList = std::list<T, FreeListAllocator<T>>;

// A particle list: the live particles of a system, or a batch an emitter returns.
using ParticleList = PooledList<DS_SafePtr<ClassicParticle>>;
using RoutineList = PooledList<DS_SafePtr<InnerParticleRoutine>>;
