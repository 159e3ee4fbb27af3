#pragma once
#include <d3dx9math.h>

class ClassicParticle;
class ParticleSystemParams;

// How a classic particle's quad turns: its own transform, turned first by its spin
// (orientation 2, while the block's stored spin speed is not 0) or along a reference
// direction (orientation 1: the motion, or the way out from a focus).

// The z rotation that lays a quad's x axis along `direction` (a zero one leaves it). It is
// MatrixRotationZBetweenDirections(&m, direction, x axis): under row vectors that turns its
// second argument onto its first.
D3DXMATRIX TurnAlong(const D3DXVECTOR3& direction);

// The particle's transform with the orientation's turn applied first.
D3DXMATRIX QuadRotation(const ParticleSystemParams& params, const ClassicParticle& p,
                        const D3DXVECTOR3& direction);

// The quad's half axes: (width / 2, 0, 0) and (0, height / 2, 0) turned by QuadRotation.
void QuadHalfAxes(const ParticleSystemParams& params, const ClassicParticle& p, const D3DXVECTOR3& direction,
                  float width, float height, D3DXVECTOR3& a, D3DXVECTOR3& b);
