#pragma once

// How much of the race picture is drawn. High is the full picture; Medium keeps the shadows and
// the boost plume but drops motion blur (no scene-texture or blur pass); Low also drops the
// shadow map and shows the exhaust as its thin idle trail even while boosting.
enum class RenderQuality { Low, Medium, High };
