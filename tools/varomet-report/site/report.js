// The pages of varomet-report: draws a station's or a network's report from
// window.VAROMET_REPORT (the data script beside the page) with uPlot.
// Every text from the data goes in through textContent or an attribute,
// never as HTML. window.varometReport tells a test what was drawn: per
// chart the points each series holds, and ready once the page is complete.
(function () {
  "use strict";

  const data = window.VAROMET_REPORT;
  const state = (window.varometReport = { ready: false, charts: {}, ticks: {}, clock: "utc" });
  const root = document.getElementById("report");
  const SVG = "http://www.w3.org/2000/svg";

  // Colours of the wavelengths and the other series (a colour-blind-safe
  // palette, Okabe and Ito 2008), the grey of flagged rows and the orange
  // ring of a global instrument's rows under a cloud.
  const palette = ["#0072B2", "#009E73", "#D55E00", "#CC79A7", "#E69F00", "#56B4E9", "#000000"];
  const flaggedColour = "rgba(110,110,110,0.6)";
  const dipColour = "#D55E00";

  function element(tag, attributes, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) {
      if (k === "class") e.className = v;
      else e.setAttribute(k, v);
    }
    for (const c of children) {
      if (c === null || c === undefined) continue;
      e.append(c instanceof Node ? c : document.createTextNode(String(c)));
    }
    return e;
  }

  function svg(tag, attributes, text) {
    const e = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, String(v));
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function section(title, id, parent) {
    const s = element("section", { id: id, "aria-labelledby": id + "-title" }, element("h2", { id: id + "-title" }, title));
    (parent || root).append(s);
    return s;
  }

  // The name of a level in the text: quillon's summaries, the products of
  // before data levels, or a level number.
  function levelName(level) {
    if (level === "summary") return "quillon";
    if (level === "products") return "products";
    return "level " + level;
  }

  function fixed(x, digits) {
    return x === null || x === undefined ? "" : Number(x).toFixed(digits);
  }

  function table(headers, rows, caption) {
    const t = element("table");
    if (caption) t.append(element("caption", {}, caption));
    t.append(element("thead", {}, element("tr", {}, ...headers.map((h) => element("th", { scope: "col" }, h)))));
    const body = element("tbody");
    for (const r of rows) body.append(element("tr", {}, ...r.map((c) => element("td", {}, c))));
    t.append(body);
    return t;
  }

  // Positions as a reader expects them: 39.740° N, 105.180° W, each part
  // kept on one line (no-break spaces).
  function position(site) {
    site = site || {};
    const parts = [];
    if (site.latitude !== null && site.latitude !== undefined)
      parts.push(fixed(Math.abs(site.latitude), 3) + "°\u00a0" + (site.latitude < 0 ? "S" : "N"));
    if (site.longitude !== null && site.longitude !== undefined)
      parts.push(fixed(Math.abs(site.longitude), 3) + "°\u00a0" + (site.longitude < 0 ? "W" : "E"));
    if (site.altitude !== null && site.altitude !== undefined) parts.push(fixed(site.altitude, 0) + "\u00a0m");
    return parts.join(", ");
  }

  function bytes(n) {
    if (n >= 1 << 20) return (n / (1 << 20)).toFixed(1) + " MB";
    if (n >= 1024) return (n / 1024).toFixed(0) + " kB";
    return n + " B";
  }

  function zoneName(hours) {
    if (hours === null || hours === undefined) return "local";
    const sign = hours < 0 ? "−" : "+";
    const a = Math.abs(hours);
    return "UTC" + sign + String(Math.floor(a)).padStart(2, "0") + ":" + String(Math.round((a % 1) * 60)).padStart(2, "0");
  }

  // ---- charts ------------------------------------------------------------

  function countPoints(values) {
    let n = 0;
    for (const v of values) if (v !== null && v !== undefined) n++;
    return n;
  }

  function hasValues(values) {
    return values && countPoints(values) > 0;
  }

  // Labels of a time axis: ISO dates and 24-hour clock times of the
  // seconds given (the caller shifts them to the clock shown).
  function timeLabels(u, splits, axis, space, increment) {
    let lastDate = null;
    const labels = splits.map((t) => {
      const iso = new Date(t * 1000).toISOString();
      const date = iso.slice(0, 10);
      if (increment >= 86400) return date;
      const label = iso.slice(11, 16) + (date !== lastDate ? "\n" + date : "");
      lastDate = date;
      return label;
    });
    // The labels drawn, by chart, for a test to read (they are drawn on a canvas).
    const figure = u.root.closest("figure");
    if (figure) state.ticks[figure.id] = labels;
    return labels;
  }

  // A date axis: a tick at noon UTC of every day (or every few days), labelled
  // by its ISO date alone.
  function dayAxis() {
    return {
      splits: (u, axis, min, max) => {
        const days = (max - min) / 86400;
        const step = 86400 * Math.max(1, Math.ceil(days / 10));
        const out = [];
        for (let t = Math.ceil((min - 43200) / step) * step + 43200; t <= max; t += step) out.push(t);
        return out;
      },
      values: (u, splits) => splits.map((t) => new Date(t * 1000).toISOString().slice(0, 10)),
    };
  }

  // An axis with ticks at the values given alone (a logarithmic axis
  // within one decade would otherwise have none labelled).
  function fixedTicks(ticks) {
    return { splits: () => ticks, filter: (u, splits) => splits, values: (u, splits) => splits.map((v) => (v === null ? "" : String(v))) };
  }

  // A chart of series over a shared x: defs are {label, values, colour,
  // kind} with kind "line" (the default), "points", "flagged" (grey points)
  // or "dip" (orange rings). The legend is the page's own list (uPlot's
  // live legend is off: no "--" columns), one entry per colour and kind.
  function chart(id, parent, title, x, defs, options) {
    options = options || {};
    const figure = element("figure", { class: "chart", id: "chart-" + id });
    parent.append(figure);
    const holder = element("div", { role: "img", "aria-label": title + ": " + (options.description || defs.map((d) => d.label).join(", ")) });
    figure.append(holder);
    const series = [{ label: options.xLabel || "UTC" }];
    for (const d of defs) {
      const kind = d.kind || "line";
      const colour = kind === "flagged" ? flaggedColour : kind === "dip" ? dipColour : d.colour;
      series.push({
        label: d.label,
        stroke: colour,
        width: kind === "line" ? 1.5 : 0,
        spanGaps: false,
        paths: kind === "line" ? undefined : () => null,
        points: kind === "line" ? { show: false }
          : { show: true, size: kind === "dip" ? 7 : kind === "points" ? 7 : 4, width: 1.5, stroke: colour,
              fill: kind === "dip" ? "rgba(0,0,0,0)" : colour },
      });
    }
    const time = options.time !== false;
    const xScale = { time: time, distr: options.logX ? 3 : 1 };
    if (options.xRange) xScale.range = () => options.xRange;
    const yScale = options.logY ? { distr: 3 } : {};
    if (options.yRange) yScale.range = () => options.yRange;
    const opts = {
      width: Math.max(600, Math.min(1200, root.clientWidth || 1000)),
      height: options.height || 240,
      series: series,
      scales: { x: xScale, y: yScale },
      axes: [Object.assign({ label: options.xLabel || "UTC", values: time ? timeLabels : undefined, size: time ? 52 : 40 },
        options.days ? dayAxis(x) : options.xTicks ? fixedTicks(options.xTicks) : {}),
        { label: options.yLabel || "", size: 70 }],
      legend: { show: false },
      cursor: { show: false },
    };
    // Every chart keeps the width of a right-hand axis, so that the time
    // axes of the charts one above the other line up.
    opts.axes.push(options.secondAxis ||
      { scale: "y", side: 1, size: 60, grid: { show: false }, ticks: { show: false }, values: (u, splits) => splits.map(() => "") });
    if (time) {
      opts.tzDate = (s) => uPlot.tzDate(new Date(s * 1000), "Etc/UTC");
      // One time alone (a history of one half-day) would widen the axis to
      // years; a day either side of it instead.
      if (new Set(x.filter((t) => t !== null)).size === 1) opts.scales.x.range = () => [x[0] - 86400, x[0] + 86400];
      if (options.days) {
        const days = x.filter((t) => t !== null);
        const first = days.reduce((a, b) => Math.min(a, b), Infinity);
        const last = days.reduce((a, b) => Math.max(a, b), -Infinity);
        opts.scales.x.range = () => [first - 43200, last + 43200];
      }
    }
    figure.prepend(element("figcaption", {}, title));
    const plot = new uPlot(opts, [x, ...defs.map((d) => d.values)], holder);
    figure.append(legend(defs));
    const counts = {};
    plot.series.forEach((s, i) => {
      if (i > 0) counts[s.label] = countPoints(plot.data[i]);
    });
    const xs = x.filter((v) => v !== null && v !== undefined);
    state.charts[id] = { title: title, series: counts,
      x: [xs.reduce((a, b) => Math.min(a, b), Infinity), xs.reduce((a, b) => Math.max(a, b), -Infinity)],
      log: [Boolean(options.logX), Boolean(options.logY)] };
    return plot;
  }

  function legend(defs) {
    const list = element("ul", { class: "legend" });
    const seen = new Set();
    for (const d of defs) {
      const kind = d.kind || "line";
      const text = kind === "flagged" ? "rows with quality flags (grey points)"
        : kind === "dip" ? "GHI under a cloud (3 % or more below the hour's clear-sky level)" : d.label;
      if (seen.has(text)) continue;
      seen.add(text);
      const swatch = element("span", { class: "swatch " + kind, "aria-hidden": "true" });
      if (kind === "line" || kind === "points") swatch.style.backgroundColor = d.colour;
      list.append(element("li", {}, swatch, text));
    }
    return list;
  }

  // Screened and flagged values of a column: two arrays of the series'
  // length, a value in one and null in the other. Without flags (daily
  // summaries) every value counts as screened.
  function splitByFlags(values, flags) {
    const screened = values.slice();
    const flagged = values.map(() => null);
    if (!flags) return [screened, flagged];
    for (let i = 0; i < values.length; i++) {
      if (flags[i] !== null && flags[i] !== 0) {
        flagged[i] = values[i];
        screened[i] = null;
      }
    }
    return [screened, flagged];
  }

  // ---- station page ------------------------------------------------------

  function statusOf(run, hasReport) {
    if (!run) return [hasReport ? "not in the network report" : "no network report", "unknown"];
    const status = run.Status || "";
    const cls = status === "complete" ? "good" : status === "empty" || status === "running" ? "unknown" : "bad";
    return [status, cls];
  }

  function header(d) {
    const h = element("header", {});
    if (d.back) h.append(element("p", { class: "back" }, element("a", { href: d.back }, "← Network overview")));
    h.append(element("h1", {}, d.name));
    const instrument = (d.kind ? d.kind[0].toUpperCase() + d.kind.slice(1) + " instrument" : "Instrument") +
      (d.serial !== null ? " SN" + d.serial : "") +
      (d.calibration.channels ? " (channels " + d.calibration.channels.join(", ") + " nm)" : "");
    const facts = [
      ["Position", position(d.site) || "not given in user_settings.ini"],
      ["Instrument", instrument],
      ["Data", d.calendar && Object.keys(d.calendar).length
        ? Object.keys(d.calendar).sort()[0] + " to " + Object.keys(d.calendar).sort().slice(-1)[0] +
          " (" + Object.keys(d.calendar).length + (Object.keys(d.calendar).length === 1 ? " day)" : " days)") : "none yet"],
      ["Latest level", d.latest ? levelName(d.latest.level) + " on " + d.latest.date : "none"],
    ];
    const m = d.metadata || {};
    for (const [key, label] of [["institution", "Institution"], ["project", "Project"], ["creator_name", "Contact"],
      ["license", "Licence"]]) {
      if (m[key]) facts.push([label, m[key] + (key === "creator_name" && m.creator_email ? " <" + m.creator_email + ">" : "")]);
    }
    if (d.name !== d.folder) facts.push(["Station folder", d.folder]);
    h.append(element("dl", { class: "facts" }, ...facts.flatMap(([k, v]) => [element("dt", {}, k), element("dd", {}, v)])));
    if (d.metadata_fault) h.append(element("p", { class: "note" }, "station_metadata.ini: " + d.metadata_fault));
    if (d.run !== undefined && d.back) {
      const [status, cls] = statusOf(d.run, true);
      const reason = d.run && d.run.Reason ? d.run.Reason : "";
      h.append(element("p", { class: "run " + cls, id: "run-status", role: "status" },
        element("strong", {}, "Last network run: " + status), reason ? element("span", { class: "reason" }, " — " + reason) : null));
    }
    root.append(h);
  }

  // The calendar: a month per block, a line per level, a cell per day
  // shaded by the share of good rows (rows with a spectrum for quillon's
  // summaries, screened rows for the products).
  function calendar(d) {
    const s = section("Data availability", "calendar");
    const dates = Object.keys(d.calendar).sort();
    if (!dates.length) {
      s.append(element("p", {}, "No daily summaries and no products in this station folder."));
      return;
    }
    s.append(element("p", { class: "note" },
      "A line per data level, a cell per local day; the darker the cell, the larger its share of good rows (rows with a " +
      "spectrum in quillon's daily summaries, screened rows in the products). A cell's title gives the numbers."));
    const months = [...new Set(dates.map((x) => x.slice(0, 7)))];
    for (const month of months) {
      const [y, mo] = month.split("-").map(Number);
      const days = new Date(Date.UTC(y, mo, 0)).getUTCDate();
      const t = element("table", { class: "calendar" }, element("caption", {}, month));
      const head = element("tr", {}, element("th", { scope: "col" }, "Level"));
      for (let day = 1; day <= days; day++) head.append(element("th", { scope: "col" }, String(day)));
      t.append(head);
      for (const level of d.levels) {
        const row = element("tr", {}, element("th", { scope: "row" }, levelName(level)));
        for (let day = 1; day <= days; day++) {
          const date = month + "-" + String(day).padStart(2, "0");
          const cell = (d.calendar[date] || {})[level];
          const td = element("td", { class: cell ? "has-data" : "no-data" });
          if (cell) {
            const share = cell.rows ? (cell.good === null ? 1 : cell.good / cell.rows) : 0;
            td.style.backgroundColor = "rgba(0,114,178," + (0.15 + 0.85 * share).toFixed(2) + ")";
            td.title = date + " " + levelName(level) + ": " + cell.rows + " rows" +
              (cell.good === null ? "" : ", " + cell.good + (level === "summary" ? " with a spectrum" : " screened"));
            td.setAttribute("aria-label", td.title);
            td.dataset.date = date;
          }
          row.append(td);
        }
        t.append(row);
      }
      s.append(t);
    }
  }

  // The clock of the time axes: UTC or the site's standard time.
  function clockSwitch(d, onChange) {
    if (d.time_zone === null || d.time_zone === undefined) return null;
    const box = element("fieldset", { class: "clock no-print" }, element("legend", {}, "Time axes"));
    for (const [value, label] of [["utc", "UTC"], ["local", "site standard time (" + zoneName(d.time_zone) + ")"]]) {
      const input = element("input", { type: "radio", name: "clock", value: value, id: "clock-" + value });
      if (value === state.clock) input.checked = true;
      input.addEventListener("change", () => {
        state.clock = value;
        onChange();
      });
      box.append(element("label", { for: "clock-" + value }, input, " " + label));
    }
    return box;
  }

  function shifted(x, d) {
    if (state.clock !== "local" || d.time_zone === null || d.time_zone === undefined) return x;
    return x.map((t) => (t === null ? null : t + 3600 * d.time_zone));
  }

  function timeSeries(d) {
    const s = section("Time series", "series");
    if (!d.period) {
      s.append(element("p", {}, "No data in the period."));
      return;
    }
    const level = d.series_level === "summary" ? "quillon's daily summaries (no flags, no Angstrom exponent)"
      : d.series_level === "products" ? "the products" : "the level " + d.series_level + " products";
    const note = element("p", { class: "note" });
    const charts = element("div", {});
    const draw = () => {
      const clock = state.clock === "local" ? "site standard time, " + zoneName(d.time_zone) : "UTC";
      note.textContent = d.period.first + " to " + d.period.last + " (local days), from " + level + ". Time axes in " +
        clock + ". Lines: screened rows; grey points: rows with quality flags set.";
      charts.textContent = "";
      drawSeries(d, charts);
    };
    const toggle = clockSwitch(d, draw);
    if (toggle) s.append(toggle);
    s.append(note, charts);
    draw();
  }

  function drawSeries(d, s) {
    const x = shifted(d.series.time, d);
    const xLabel = state.clock === "local" ? "site standard time (" + zoneName(d.time_zone) + ")" : "UTC";
    const flags = d.series.flags;
    const columns = d.series.columns;
    const aodNames = Object.keys(columns).filter((n) => /^aod_\d+$/.test(n))
      .sort((a, b) => Number(a.slice(4)) - Number(b.slice(4)));
    const drawn = [];
    function plot(id, title, yLabel, names, label, extra) {
      const defs = [];
      const flaggedDefs = [];
      names.forEach((name, i) => {
        if (!hasValues(columns[name])) return;
        const scale = (extra && extra.scale) || 1;
        const values = scale === 1 ? columns[name] : columns[name].map((v) => (v === null ? null : v * scale));
        const [screened, flagged] = splitByFlags(values, flags);
        defs.push({ label: label(name), values: screened, colour: palette[i % palette.length] });
        if (hasValues(flagged)) flaggedDefs.push({ label: label(name) + " flagged", values: flagged, kind: "flagged" });
      });
      if (!defs.length) return;
      const dips = (extra && extra.dips) || [];
      chart(id, s, title, x, defs.concat(flaggedDefs, dips), Object.assign({ yLabel: yLabel, xLabel: xLabel }, extra || {}));
      drawn.push(id);
    }
    plot("aod", "Aerosol optical depth", "AOD", aodNames, (n) => "AOD " + n.slice(4) + " nm");
    plot("angstrom", "Angstrom exponent", "α", ["angstrom_exponent"], () => "Angstrom exponent");
    // Precipitable water in cm as aerosol networks give it; the products
    // keep mm, shown on the right-hand axis.
    plot("water", "Precipitable water", "cm", ["water_vapour"], () => "Water (cm)", {
      scale: 0.1,
      secondAxis: { scale: "y", side: 1, label: "mm", size: 60, grid: { show: false },
        values: (u, splits) => splits.map((v) => +(v * 10).toFixed(3)) },
    });
    plot("ozone", "Total ozone", "DU", ["ozone"], () => "Ozone (DU)");
    const dips = columns.cloud_dip && columns.ghi
      ? [{ label: "GHI under a cloud", kind: "dip", values: columns.ghi.map((v, i) => (columns.cloud_dip[i] === 1 ? v : null)) }]
      : [];
    plot("irradiance", "Broadband irradiance, 280-4000 nm", "W/m²", ["dni", "ghi"],
      (n) => (n === "dni" ? "DNI (W/m2)" : "GHI (W/m2)"), { dips: dips.filter((x) => hasValues(x.values)) });
    if (!drawn.length) s.append(element("p", {}, "No values in the period."));
  }

  // Daily and monthly means of the screened rows (varomet-aggregate).
  const MEANS = [["aod_440", "AOD 440", 3], ["aod_500", "AOD 500", 3], ["aod_675", "AOD 675", 3], ["aod_870", "AOD 870", 3],
    ["aod_1020", "AOD 1020", 3], ["angstrom_exponent_440_870", "α 440-870", 2], ["water_vapour", "Water", 2], ["ozone", "Ozone (DU)", 0]];

  function meanCell(m, stem, i, digits) {
    const column = m.columns[stem];
    if (!column || column.mean[i] === null) return "";
    const v = column.mean[i];
    // Water: cm first, the products' mm beside it.
    if (stem === "water_vapour") return (v / 10).toFixed(digits) + " cm (" + v.toFixed(1) + " mm)";
    return v.toFixed(digits);
  }

  function meansTable(m, caption) {
    const present = MEANS.filter(([stem]) => m.columns[stem]);
    const rows = m.dates.map((date, i) => [date, ...present.map(([stem, , digits]) => meanCell(m, stem, i, digits)),
      String((m.columns[present[0] ? present[0][0] : ""] || { count: [] }).count[i] ?? "")]);
    const t = table([m.period === "daily" ? "Day" : "Month", ...present.map(([, label]) => label), "Screened rows"], rows, caption);
    t.classList.add("means", "numbers");
    t.id = "means-" + m.period;
    return t;
  }

  function means(d) {
    const s = section("Daily and monthly means", "means");
    const all = {};
    for (const [period, m] of Object.entries(d.means || {})) {
      if (m.error) s.append(element("p", { class: "error" }, "The " + period + " aggregate cannot be read: " + m.error));
      else all[period] = m;
    }
    if (!all.daily && !all.monthly) {
      s.append(element("p", {}, "No aggregates yet: varomet-aggregate writes the daily and monthly means this section " +
        "shows (varomet-aggregate \"STATION/Processed Data/Products\" STATION/aggregates)."));
      return;
    }
    s.append(element("p", { class: "note" }, "Means of the screened rows (quality flags 0) per " +
      ((all.daily || all.monthly).boundary ? "period, " + (all.daily || all.monthly).boundary : "period") +
      ". AOD at the wavelengths aerosol networks publish, log-log between the retrieved wavelengths around each; " +
      "water in cm (the products' mm beside it)."));
    if (all.monthly) s.append(meansTable(all.monthly, "Monthly means"));
    if (all.daily) {
      const m = all.daily;
      const x = m.dates.map((date) => Date.parse(date + "T12:00:00Z") / 1000);
      const defs = MEANS.slice(0, 5).filter(([stem]) => m.columns[stem]).map(([stem, label], i) =>
        ({ label: label + " nm", values: m.columns[stem].mean, colour: palette[i], kind: "points" }));
      if (defs.length) chart("daily-aod", s, "Daily mean aerosol optical depth", x, defs, { yLabel: "AOD", xLabel: "date (" + (m.boundary || "local days") + ")", height: 220, days: true });
      const details = element("details", {}, element("summary", {}, "Daily means, " + m.dates.length + " days"));
      details.append(meansTable(m, "Daily means"));
      s.append(details);
    }
  }

  // A logarithmic axis's range around the values: a little beyond the
  // smallest and the largest.
  function logRange(rows) {
    let lo = Infinity;
    let hi = -Infinity;
    for (const row of rows) for (const v of row) if (v !== null && v > 0) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
    return lo < hi ? [lo / 1.25, hi * 1.25] : lo === hi && lo < Infinity ? [lo / 2, lo * 2] : [0.01, 1];
  }

  function spectra(d) {
    const s = section("Spectra of the last day", "spectra");
    const sp = d.spectra;
    if (!sp) {
      s.append(element("p", {}, "No spectra of the period's last day, neither in its products (an AOD-only product holds none) nor in quillon's spectrum files."));
      return;
    }
    const hhmm = (t) => new Date(t * 1000).toISOString().slice(11, 16) + " UTC";
    const which = sp.screened === true ? "screened rows (quality flags 0)"
      : sp.screened === false ? "rows with a spectrum; the day has no screened row, so every row shown has quality flags set"
        : "rows of quillon's spectrum files (not screened)";
    s.append(element("p", { class: "note" }, sp.date + " (" + levelName(sp.level) + "): " + sp.time.length +
      " " + which + ", spread over the day."));
    if (sp.aod && sp.aod_range) {
      chart("aod-spectra", s, "Spectral aerosol optical depth, " + sp.aod_range[0] + "-" + sp.aod_range[1] + " nm (the aerosol channels)",
        sp.aod_wavelength, sp.aod.map((v, i) => ({ label: hhmm(sp.time[i]), values: v, colour: palette[i % palette.length] })),
        { time: false, logX: true, logY: true, xLabel: "wavelength (nm), logarithmic", yLabel: "AOD, logarithmic", height: 260,
          xRange: sp.aod_range, yRange: logRange(sp.aod),
          xTicks: [...new Set([sp.aod_range[0], ...(d.calibration.channels || []), sp.aod_range[1]])]
            .filter((w) => w >= sp.aod_range[0] && w <= sp.aod_range[1]).sort((a, b) => a - b) });
    }
    const name = sp.variable.replace(/_/g, " ");
    chart("spectra", s, name[0].toUpperCase() + name.slice(1), sp.wavelength,
      sp.irradiance.map((v, i) => ({ label: hhmm(sp.time[i]), values: v, colour: palette[i % palette.length] })),
      { time: false, xLabel: "wavelength (nm)", yLabel: "W m⁻² nm⁻¹" });
  }

  function calibrationSection(d) {
    const s = section("Calibration history", "calibration");
    const c = d.calibration;
    const channel = (i) => (c.channels && c.channels[i] !== undefined ? c.channels[i] + " nm" : "channel " + (i + 1));
    if (c.current) {
      s.append(element("h3", {}, "Calibration in use: " + c.current.file));
      s.append(element("p", {}, "Dated " + (c.current.date || "(no Date)") + "."));
      if (!c.current.factors.length) s.append(element("p", {}, "The file gives no CalibrationFactors."));
      const t = table(["Channel", "Calibration factor", "Temperature coefficient"],
        c.current.factors.map((f, i) => [channel(i), String(f), String((c.current.temperature_coefficients || [])[i] ?? "")]));
      t.id = "calibration-current";
      t.classList.add("numbers");
      if (c.current.factors.length) s.append(t);
    } else {
      s.append(element("p", {}, "No VMET_Calibration_SN<serial>.json in the station folder."));
    }
    if (c.dated.length) {
      s.append(element("h3", {}, "Dated calibrations (calibrations/)"));
      s.append(table(["Date", "File", "Status", "Uncertainty (%)", "Factors (" + (c.channels ? c.channels.join(", ") + " nm" : "by channel") + ")", "Note"],
        c.dated.map((e) => [e.date || "", e.file || "", e.status || "", e.uncertainty || "",
          (e.factors || []).join(" "), e.error || ""])));
    }
    if (c.monitor) monitorChart(s, c.monitor);
    if (!c.histories.length) {
      s.append(element("p", {}, "No varomet-langley calibration history (calibration_history_SN" +
        (d.serial ?? "") + ".csv) in the station folder or a --langley folder."));
    }
    c.histories.forEach((h, k) => langleyHistory(s, h, k));
  }

  function monitorChart(s, m) {
    s.append(element("h3", {}, "Calibration monitor: " + m.file));
    if (m.error) s.append(element("p", { class: "note" }, m.error));
    const x = m.dates.map((date) => Date.parse(date + "T12:00:00Z") / 1000);
    const defs = Object.entries(m.curves).map(([label, values], i) => ({ label: label, values: values, colour: palette[i % palette.length], kind: "points" }));
    if (defs.length && x.every((t) => !Number.isNaN(t))) {
      chart("calibration-monitor", s, "Running estimate of the calibration the clear days imply, relative to the calibration in force, per wavelength", x, defs,
        { yLabel: "departure (%)", xLabel: "date", height: 220, days: true });
    }
  }

  function langleyHistory(s, h, k) {
    s.append(element("h3", {}, "Langley calibrations: " + h.file));
    // Half-days on the time axis: mornings at 09:00, afternoons at 15:00 (UTC stand-ins for the half-day).
    const at = (l) => Date.parse(l.date + "T" + (l.half === "afternoon" ? "15" : "09") + ":00:00Z") / 1000;
    const lines = h.lines.filter((l) => /^\d{4}-\d{2}-\d{2}$/.test(l.date));
    const times = [...new Set(lines.map(at))].sort((a, b) => a - b);
    const index = new Map(times.map((t, i) => [t, i]));
    const channels = [...new Set(lines.map((l) => l.channel))].sort((a, b) => a - b);
    const defs = [];
    const rejected = [];
    channels.forEach((ch, i) => {
      const acc = times.map(() => null);
      const rej = times.map(() => null);
      for (const l of lines) {
        if (l.channel !== ch || l.factor === null) continue;
        (l.status === "accepted" ? acc : rej)[index.get(at(l))] = l.factor;
      }
      defs.push({ label: ch + " nm", values: acc, colour: palette[i % palette.length], kind: "points" });
      if (hasValues(rej)) rejected.push({ label: ch + " nm rejected", values: rej, kind: "flagged" });
    });
    if (times.length) {
      chart("calibration-history-" + k, s, "Half-day Langley factors by channel (grey: rejected)", times, defs.concat(rejected),
        { yLabel: "factor", xLabel: "date (mornings left of noon, afternoons right)", days: true });
    }
    const details = element("details", {}, element("summary", {}, h.lines.length + " half-day lines"));
    details.append(table(["Date", "Half day", "Channel (nm)", "Factor", "Uncertainty", "Status"],
      h.lines.map((l) => [l.date, l.half, String(l.channel ?? ""), String(l.factor ?? ""), String(l.uncertainty ?? ""), l.status])));
    s.append(details);
  }

  function downloads(d) {
    const s = section("Downloads", "downloads");
    if (!d.downloads) {
      s.append(element("p", {}, "This site offers no downloads (written with --no-downloads)."));
      return;
    }
    const dl = d.downloads;
    const link = (f) => element("a", { href: f.href, download: f.name }, f.name);
    if (dl.aggregates.length) {
      const t = table(["Aggregate", "File", "Size"], dl.aggregates.map((f) => [f.period, link(f), bytes(f.bytes)]),
        "Daily and monthly means (varomet-aggregate)");
      t.id = "downloads-aggregates";
      s.append(t);
    }
    if (!dl.days.length) {
      s.append(element("p", {}, "No day products to download."));
      return;
    }
    const rows = dl.days.slice().reverse().map((day) => {
      const files = element("span", { class: "files" });
      day.files.forEach((f, i) => {
        if (i) files.append(" · ");
        files.append(link(f), " (" + bytes(f.bytes) + ")");
      });
      return [day.date, levelName(day.level), files];
    });
    const t = table(["Day", "Level", "Files (NetCDF, CSV)"], rows, "Day products, the latest first");
    t.id = "downloads-days";
    s.append(t);
  }

  function footer(d) {
    root.append(element("footer", {}, "Written by " + d.generated.program + " on " + d.generated.created +
      ". Charts: uPlot (MIT licence, assets/uPlot.LICENSE). Map: Natural Earth 1:50m countries (public domain) from world-atlas " +
      "(ISC licence, assets/world-atlas.LICENSE)."));
  }

  function stationPage(d) {
    header(d);
    calendar(d);
    timeSeries(d);
    means(d);
    spectra(d);
    calibrationSection(d);
    downloads(d);
  }

  // ---- network page ------------------------------------------------------

  function networkStatus(st, d) {
    if (st.error) return ["unreadable", "bad", st.error];
    const [status, cls] = statusOf(st.run, Boolean(d.network_report));
    return [status, cls, st.run ? st.run.Reason || "" : ""];
  }

  function stationMap(d, parent) {
    const m = d.map;
    if (!m) return;
    const figure = element("figure", { class: "map" });
    const box = svg("svg", { viewBox: "0 0 " + m.width + " " + m.height, role: "img", "aria-labelledby": "map-title map-desc", width: "100%" });
    box.append(svg("title", { id: "map-title" }, "Map of the stations of network " + d.name));
    const placed = d.stations.filter((st) => st.map);
    box.append(svg("desc", { id: "map-desc" }, placed.map((st) => st.name + " at " + position(st.site) + ": " +
      networkStatus(st, d)[0]).join("; ") + ". The table below lists the same."));
    box.append(svg("rect", { width: m.width, height: m.height, class: "sea" }));
    for (const path of m.countries) box.append(svg("path", { d: path, class: "land" }));
    for (const [lon, x] of m.graticule.meridians) {
      box.append(svg("line", { x1: x, x2: x, y1: 0, y2: m.height, class: "graticule" }));
      box.append(svg("text", { x: x + 3, y: m.height - 6, class: "graticule-label" }, Math.abs(lon) + "°" + (lon < 0 ? "W" : lon > 0 ? "E" : "")));
    }
    for (const [lat, y] of m.graticule.parallels) {
      box.append(svg("line", { x1: 0, x2: m.width, y1: y, y2: y, class: "graticule" }));
      box.append(svg("text", { x: 4, y: y - 4, class: "graticule-label" }, Math.abs(lat) + "°" + (lat < 0 ? "S" : lat > 0 ? "N" : "")));
    }
    // Labels right of their dot (left near the right edge), moved down
    // past a label already placed where two stations stand close.
    const taken = [];
    for (const st of placed) {
      const [status, cls] = networkStatus(st, d);
      const [x, y] = st.map;
      const left = x + 11 + 8.5 * st.name.length > m.width;
      let ly = y + 5;
      while (taken.some(([tx, ty, tl]) => tl === left && Math.abs(tx - x) < 240 && Math.abs(ty - ly) < 17)) ly += 17;
      taken.push([x, ly, left]);
      const mark = svg("g", { class: "station " + cls });
      mark.append(svg("title", {}, st.name + ": " + status));
      mark.append(svg("circle", { cx: x, cy: y, r: 7 }));
      mark.append(svg("text", { x: left ? x - 11 : x + 11, y: ly, class: "station-label", "text-anchor": left ? "end" : "start" }, st.name));
      if (st.page) {
        const a = svg("a", { href: st.page });
        a.append(mark);
        box.append(a);
      } else {
        box.append(mark);
      }
    }
    figure.append(box, element("figcaption", {}, "Stations by their position (user_settings.ini); green: complete in the last run, " +
      "red: failed, grey: no status. Equirectangular projection."));
    parent.append(figure);
  }

  function networkPage(d) {
    root.append(element("header", {}, element("h1", {}, "Network " + d.name)));
    const s = section("Overview", "overview");
    const complete = d.stations.filter((st) => st.run && st.run.Status === "complete").length;
    const failed = d.stations.filter((st) => networkStatus(st, d)[1] === "bad").length;
    s.append(element("p", { class: "summary" }, d.stations.length + " stations; " + complete + " complete in the last run, " +
      failed + " failed. " + (d.network_report ? "Status of the last network run (" + d.network_report + ")."
        : "No network report (scripts/network-run writes network-report/network_report.csv): status unknown.")));
    stationMap(d, s);
    const list = section("Stations", "sites");
    const rows = d.stations.map((st) => {
      const [status, cls, reason] = networkStatus(st, d);
      const name = st.page ? element("a", { href: st.page }, st.name) : document.createTextNode(st.name);
      return [name, (st.kind || "") + (st.serial !== null && st.serial !== undefined ? " SN" + st.serial : ""),
        position(st.site), st.first ? st.first + " to " + st.last : "none",
        st.latest ? levelName(st.latest.level) : "",
        st.last_aod_500 === null || st.last_aod_500 === undefined ? "" : st.last_aod_500.toFixed(3),
        element("span", { class: "status " + cls }, status), reason];
    });
    const t = table(["Station", "Instrument", "Position", "Data", "Latest level", "AOD 500 nm, last day",
      "Last run", "Reason"], rows);
    t.id = "site-list";
    list.append(t, element("p", { class: "note" }, "AOD 500 nm, last day: the mean of the screened rows (quality flags 0) " +
      "of the station's last day with data. Latest level: the highest data level that day reached."));
  }

  try {
    root.textContent = "";
    if (!data) throw new Error("no report data (the data script beside this page did not load)");
    if (data.page === "network") networkPage(data);
    else stationPage(data);
    footer(data);
  } catch (e) {
    root.append(element("p", { class: "error" }, "The report could not be drawn: " + e.message));
    throw e;
  } finally {
    state.ready = true;
  }
})();
