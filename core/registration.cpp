/*
 * Enters each of the four timeline classes in the QXI_Timing family registry under its class name.
 */
#include "core/registration.h"

#include "core/timing/timelines.h"

void RegisterCoreClasses() {
  RegisterFamilyClass<QXI_ContinuesTimeLine, QXI_Timing>({L"QXI_ContinuesTimeLine"});
  RegisterFamilyClass<QXI_RandomTimeLine, QXI_Timing>({L"QXI_RandomTimeLine"});
  RegisterFamilyClass<QXI_ManualTimeLine, QXI_Timing>({L"QXI_ManualTimeLine"});
  RegisterFamilyClass<QXI_DependedTimeLine, QXI_Timing>({L"QXI_DependedTimeLine"});
}
