#include "objects/registration.h"

#include "core/registry/registry.h"
#include "objects/generators/falling_stars.h"
#include "objects/generators/firework.h"
#include "objects/generators/smoke.h"
#include "objects/sprite_family/fish.h"
#include "objects/sprite_family/flow.h"
#include "objects/sprite_family/fog.h"
#include "objects/sprite_family/god_ray.h"
#include "objects/sprite_family/grass.h"
#include "objects/sprite_family/lighting.h"
#include "objects/sprite_family/sparkle.h"
#include "objects/sprite_family/stat_obj.h"

void RegisterSceneObjectClasses() {
  RegisterClass<DS_GodRayConstructor>({L"DS_GodRayConstructor"});
  RegisterClass<DS_SparkleConstructor>({L"DS_SparkleConstructor"});
  RegisterClass<DS_FishConstructor>({L"DS_FishConstructor"});
  RegisterClass<DS_BirdConstructor>({L"DS_BirdConstructor"});
  RegisterClass<DS_GhostConstructor>({L"DS_GhostConstructor"});
  RegisterClass<DS_FogConstructor>({L"DS_FogConstructor"});
  RegisterClass<DS_LightingConstructor>({L"DS_LightingConstructor"});
  RegisterClass<DS_GrassConstructor>({L"DS_GrassConstructor"});
  RegisterClass<DS_FlowConstructor>({L"DS_FlowConstructor"});
  RegisterClass<DS_RainConstructor>({L"DS_RainConstructor"});
  RegisterClass<DS_StatObjConstructor>({L"DS_StatObjConstructor"});
  RegisterClass<DS_FlowerConstructor>({L"DS_FlowerConstructor"});
  RegisterClass<DS_DischargeConstructor>({L"DS_DischargeConstructor"});
  RegisterClass<DS_Smoke>({L"DS_Smoke"});
  RegisterClass<DS_FallingStars>({L"DS_FallingStars"});
  RegisterClass<DS_FireworkSimple>({L"DS_FireworkSimple"});
}
