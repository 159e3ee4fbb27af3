/*
 * Enters the persistent scene object classes in the generic registry under their name strings.
 * Sprite-family constructors, effect sprites, text objects, 3-D objects and generators are all
 * entered here. Registration does not depend on any state and returns nothing. Each call to the
 * function enters all 40 classes in one fixed sequence, one template call per class, with the
 * class given as the template argument and its name as a wide string.
 */
#include "objects/registration.h"

#include "core/registry/registry.h"
#include "objects/effect_sprites/explosion.h"
#include "objects/effect_sprites/glow_discharge.h"
#include "objects/generators/air_brush_kinds.h"
#include "objects/generators/animated_font.h"
#include "objects/generators/falling_stars.h"
#include "objects/generators/firework.h"
#include "objects/generators/lightning.h"
#include "objects/generators/plant.h"
#include "objects/generators/radial_rays.h"
#include "objects/generators/smoke.h"
#include "objects/generators/sprite_animations.h"
#include "objects/sprite_family/fish.h"
#include "objects/sprite_family/flow.h"
#include "objects/sprite_family/fog.h"
#include "objects/sprite_family/god_ray.h"
#include "objects/sprite_family/grass.h"
#include "objects/sprite_family/lighting.h"
#include "objects/sprite_family/sparkle.h"
#include "objects/sprite_family/stat_obj.h"
#include "objects/text/particle_text.h"
#include "objects/text/sprite_text.h"
#include "objects/text/text_3d.h"
#include "objects/text/text_picture.h"
#include "objects/three_d/butterfly.h"
#include "objects/three_d/clock.h"
#include "objects/three_d/falling_leaves.h"

void RegisterSceneObjectClasses() {
  // Each entry pairs a class with a wide string equal to its C++ name, spelling included. The
  // string is the key the class is entered under.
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
  // These two classes are entered under their own QXI_ names even though they sit among the
  // constructors.
  RegisterClass<QXI_2DTex>({L"QXI_2DTex"});
  RegisterClass<QXI_3DTex>({L"QXI_3DTex"});
  RegisterClass<DS_ExplosionConstructor>({L"DS_ExplosionConstructor"});
  RegisterClass<DS_DischargeFXConstructor>({L"DS_DischargeFXConstructor"});
  // The text constructors and the text objects are entered separately, each under its own string.
  RegisterClass<DS_StaticTextConstructor>({L"DS_StaticTextConstructor"});
  RegisterClass<DS_ScrollingTextConstructor>({L"DS_ScrollingTextConstructor"});
  RegisterClass<DS_TextLinkConstructor>({L"DS_TextLinkConstructor"});
  RegisterClass<DS_StaticText>({L"DS_StaticText"});
  RegisterClass<DS_ScrollingTex>({L"DS_ScrollingTex"});
  RegisterClass<DS_TextLink>({L"DS_TextLink"});
  RegisterClass<DS_ButterflyConstructor>({L"DS_ButterflyConstructor"});
  RegisterClass<DS_ClockConstructor>({L"DS_ClockConstructor"});
  RegisterClass<DS_3D_in_2D_array_Constructor>({L"DS_3D_in_2D_array_Constructor"});
  // The generators follow, each entered under its class name.
  RegisterClass<DS_Smoke>({L"DS_Smoke"});
  RegisterClass<DS_FallingStars>({L"DS_FallingStars"});
  RegisterClass<DS_FireworkSimple>({L"DS_FireworkSimple"});
  // The string keeps the class name's spelling. Changing the string alone would enter this class
  // under a key that no longer matches its type name.
  RegisterClass<DS_PathAnimtion>({L"DS_PathAnimtion"});
  RegisterClass<DS_BrownAnimation>({L"DS_BrownAnimation"});
  RegisterClass<DS_StaticAnimation>({L"DS_StaticAnimation"});
  RegisterClass<DS_RadialRays>({L"DS_RadialRays"});
  RegisterClass<DS_Plant>({L"DS_Plant"});
  RegisterClass<DS_AnimatedFont>({L"DS_AnimatedFont"});
  RegisterClass<DS_LightningGN>({L"DS_LightningGN"});
  RegisterClass<DS_CustomAirBrush>({L"DS_CustomAirBrush"});
  RegisterClass<DS_Bling>({L"DS_Bling"});
  RegisterClass<DS_TwinklingStars>({L"DS_TwinklingStars"});
  // Aurora is the last of the forty; adding a class means adding one more line of the same form.
  RegisterClass<DS_Aurora>({L"DS_Aurora"});
}
